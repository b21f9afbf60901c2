// The two dictionary sites for the end-to-end tests, as one HTTPS server that answers
// every host name it is reached by. Pages come from a folder:
//   primary/WORD.html   the primary site's search page for WORD (a page without stress
//                       information when missing)
//   fallback/WORD.html  the fallback site's entry page for WORD (404 when missing)
//   static/PATH         any other path, e.g. a recording (404 when missing)
//   delay/WORD          milliseconds both sites wait before they answer for WORD; the
//                       wait is logged as "WAIT TARGET" when it begins
// Every request is appended to the request log as "METHOD TARGET", one line each.
//
// usage: lirvanto_e2e_fake_sites CERT KEY PAGES_DIR PORT REQUEST_LOG READY_FILE
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A name taken from a request stays inside its folder.
bool is_safe_name(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    for (const auto& part : fs::path(name)) {
        if (part == ".." || part == "." || part.is_absolute() || part.has_root_name()) return false;
    }
    return !fs::path(name).is_absolute();
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::optional<std::string> page(const fs::path& folder, const std::string& name) {
    if (!is_safe_name(name) || name.find('/') != std::string::npos) return std::nullopt;
    return read_file(folder / (name + ".html"));
}

std::string content_type_of(const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".mp3") return "audio/mpeg";
    return "application/octet-stream";
}

// A slow site: the answer for `word` comes after the delay its file names.
void hold_back(const fs::path& pages, const std::string& word, const std::string& target,
               const std::string& request_log, std::mutex& log_mutex) {
    if (!is_safe_name(word) || word.find('/') != std::string::npos) return;
    const std::optional<std::string> delay = read_file(pages / "delay" / word);
    if (!delay) return;
    {
        std::lock_guard lock(log_mutex);
        std::ofstream(request_log, std::ios::app) << "WAIT " << target << '\n';
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(*delay)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: " << argv[0] << " CERT KEY PAGES_DIR PORT REQUEST_LOG READY_FILE\n";
        return 2;
    }
    const fs::path pages = argv[3];
    const int port = std::stoi(argv[4]);
    const std::string request_log = argv[5];
    const std::string ready_file = argv[6];

    httplib::SSLServer server(argv[1], argv[2]);
    if (!server.is_valid()) {
        std::cerr << "fake sites: cannot load the certificate\n";
        return 1;
    }
    std::mutex log_mutex;
    server.set_logger([&](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard lock(log_mutex);
        std::ofstream(request_log, std::ios::app) << req.method << ' ' << req.target << '\n';
    });

    server.Get("/index.php", [&](const httplib::Request& req, httplib::Response& res) {
        hold_back(pages, req.get_param_value("swrd"), req.target, request_log, log_mutex);
        res.set_content(page(pages / "primary", req.get_param_value("swrd"))
                            .value_or("<html><body><p>Нічого не знайдено</p></body></html>"),
                        "text/html; charset=utf-8");
    });
    server.Get(R"(/dict/newsum/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string word = httplib::detail::decode_url(req.matches[1], false);
        hold_back(pages, word, req.target, request_log, log_mutex);
        if (auto found = page(pages / "fallback", word))
            res.set_content(*found, "text/html; charset=utf-8");
        else
            res.status = 404;
    });
    server.Get(R"(/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        std::optional<std::string> body;
        if (is_safe_name(name)) body = read_file(pages / "static" / name);
        if (body)
            res.set_content(*body, content_type_of(name));
        else
            res.status = 404;
    });

    if (!server.bind_to_port("0.0.0.0", port)) {
        std::cerr << "fake sites: cannot listen on port " << port << "\n";
        return 1;
    }
    std::ofstream(ready_file) << "ready\n";
    return server.listen_after_bind() ? 0 : 1;
}
