#pragma once

namespace lirvanto {

// Fixed at build time: the program reads no setting that could point it elsewhere.
inline constexpr const char* PRIMARY_SITE_ROOT = "https://slovnyk.ua/";
inline constexpr const char* PRIMARY_SITE_LABEL = "slovnyk.ua";
inline constexpr const char* PRIMARY_SITE_TAG = "slovnyk";
inline constexpr const char* FALLBACK_SITE_ROOT = "https://slovnyk.me/";
inline constexpr const char* FALLBACK_SITE_LABEL = "slovnyk.me";

inline constexpr const char* PAGE_USER_AGENT =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Lirvanto/1.1";
inline constexpr long PAGE_TIMEOUT_SECONDS = 12;

}  // namespace lirvanto
