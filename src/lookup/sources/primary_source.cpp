#include "lookup/sources/primary_source.h"

#include <algorithm>
#include <vector>

#include "lookup/sources/headword.h"
#include "lookup/sources/other_stresses.h"
#include "lookup/sources/site_settings.h"
#include "lookup/text/ascii.h"
#include "lookup/text/text.h"
#include "lookup/text/url.h"

namespace lirvanto {

namespace {

using html::Node;

std::string resolve_src(std::string_view src) {
    while (src.starts_with('/')) src.remove_prefix(1);
    return url::resolve(PRIMARY_SITE_ROOT, src);
}

std::optional<std::string> usable_src(Node audio) {
    if (!audio) return std::nullopt;
    const auto src = audio.attribute("src");
    if (!src) return std::nullopt;
    // A browser trims an address attribute of ASCII white space before it resolves it, so
    // " //host/x" is the same address as "//host/x".
    const std::string_view trimmed = trim_ascii_space(*src);
    if (trimmed.empty()) return std::nullopt;
    return resolve_src(trimmed);
}

struct PageLandmarks {
    // Every element of class "nagolos", in document order, with its headword's container.
    std::vector<headword::StressElement> stresses;
    Node first_audio;                             // first <audio> of the page
    std::vector<std::pair<Node, Node>> headings;  // each h4.text-uppercase, its first <audio>
    std::size_t nodes = 0;
};

// The names the reading tests every element for, as the page stores them.
struct LandmarkNames {
    explicit LandmarkNames(const html::Names& names)
        : containers(headword::container_names(names)),
          audio(names.of("audio")),
          h4(names.of("h4")),
          class_attribute(names.of("class")) {}

    headword::ContainerNames containers;
    html::Name audio, h4, class_attribute;
};

// The page's landmarks, read in document order (PageReader). An <audio> is the first one of every
// heading still open without one, so each heading is settled once and the reading stays
// linear however the headings nest; likewise each stress element's container is the
// innermost one open.
class LandmarkReading final : public PageReader {
  public:
    void began(const html::Names& names) override { names_.emplace(names); }
    void text_added(Node, std::string_view) override { ++found_.nodes; }
    void comment_added(Node) override { ++found_.nodes; }
    void opened(Node n) override {
        ++found_.nodes;
        const html::Name tag = n.tag();
        const std::optional<std::string_view> classes = n.attribute(names_->class_attribute);
        if (classes && html::class_list_holds(*classes, headword::STRESS_CLASS)) {
            found_.stresses.push_back(
                {n, open_containers_.empty() ? n.parent() : open_containers_.back()});
        }
        if (names_->containers.holds(tag)) open_containers_.push_back(n);
        if (tag == names_->audio) {
            if (!found_.first_audio) found_.first_audio = n;
            for (std::size_t i : open_without_audio_) found_.headings[i].second = n;
            open_without_audio_.clear();
        }
        if (tag == names_->h4 && classes && html::class_list_holds(*classes, "text-uppercase")) {
            open_without_audio_.push_back(found_.headings.size());
            found_.headings.emplace_back(n, Node());
        }
    }
    void closed(Node n) override {
        if (!open_containers_.empty() && open_containers_.back() == n) open_containers_.pop_back();
        if (!open_without_audio_.empty() && found_.headings[open_without_audio_.back()].first == n)
            open_without_audio_.pop_back();
    }
    const PageLandmarks& landmarks() const { return found_; }

  private:
    static PageLandmarks with_the_document() {
        PageLandmarks found;
        found.nodes = 1;
        return found;
    }

    std::optional<LandmarkNames> names_;
    PageLandmarks found_ = with_the_document();
    std::vector<std::size_t> open_without_audio_;
    std::vector<Node> open_containers_;
};

// The stress elements whose container the parse read to its end: a container cut short
// may read as the word with another stress. Those inside a whole one are whole too.
std::vector<headword::StressElement> whole_stresses(
    const html::Document& page, const std::vector<headword::StressElement>& stresses) {
    if (!page.cut()) return stresses;
    std::vector<headword::StressElement> whole;
    for (const auto& stress : stresses)
        if (stress.container && page.is_whole(stress.container)) whole.push_back(stress);
    return whole;
}

std::optional<std::string> recording_address(const PageLandmarks& page) {
    for (const auto& [h4, audio] : page.headings) {
        if (auto address = usable_src(audio)) return address;
    }
    return usable_src(page.first_audio);
}

}  // namespace

std::string primary_address(std::u32string_view word) {
    return std::string(PRIMARY_SITE_ROOT) + "index.php?swrd=" + url::form_encode(u32_to_utf8(word));
}

namespace {

std::optional<LookupResult> extract(const html::Document& page, const PageLandmarks& landmarks) {
    if (landmarks.stresses.empty()) return std::nullopt;
    const auto& [stress, container] = landmarks.stresses.front();
    // A headword the parse was cut inside may have lost letters: no headword is better
    // than part of one.
    if (!container || !page.is_whole(container) || !page.is_whole(stress)) return std::nullopt;
    const headword::Reading reading = headword::read(container);
    // The first stress element with a letter, which may be a later one of the container.
    if (reading.stresses.empty()) return std::nullopt;
    const headword::Cleaned cleaned(reading.chars);
    // A headword with a letter the page's bytes did not give is no result: the fallback is
    // asked instead.
    if (cleaned.plain().empty() ||
        cleaned.plain().find(REPLACEMENT_CHARACTER) != std::u32string::npos)
        return std::nullopt;

    LookupResult result;
    result.plain = cleaned.plain();
    result.accent_index = cleaned.index_of(reading.stresses.front().second);
    result.accented = _insert_combining_acute(result.plain, result.accent_index);
    result.audio_url = recording_address(landmarks);
    // Containers nest, so reading each one whole could cost the page's size for each
    // level; twice the page bounds what the further readings may visit together.
    result.other_accented = primary_other_stresses(whole_stresses(page, landmarks.stresses),
                                                   reading, result, 2 * landmarks.nodes);
    return result;
}

}  // namespace

std::optional<LookupResult> extract_primary(const html::Document& page) {
    return extract(page, read_finished<LandmarkReading>(page).landmarks());
}

PageResult read_primary_page(std::string_view body, std::string_view content_type) {
    return read_as_parsed<LandmarkReading>(
        body, content_type, [](const html::Document& page, const LandmarkReading& reading) {
            return extract(page, reading.landmarks());
        });
}

}  // namespace lirvanto
