// The floor under the program's start-up: a window of the same size, built with the same
// Qt, that needs the same faces (the same families, sizes and texts, so the same font
// files load, and are measured before the window shows, as a layout measures them), loads
// Qt's Japanese translations, and once it has been painted prepares
// libcurl, OpenSSL and the CA store on a thread of its own. Nothing else: no widgets,
// layouts, styles or lookup libraries. scripts/startup-bench measures it beside the
// program.
//   lirvanto_bare_window [--no-prepare]
// --no-prepare leaves the libraries out, for comparing with a program that does not
// prepare them either.
// Built a second time as lirvanto_bare_window_lookup_ready, it prepares with the lookup
// core's own prepare_lookup() instead (libcurl, the page client and its CA store, a TLS
// handshake in memory and two small parses), freeing the warm-up's pages as the program
// does: the floor for the program's memory once it is ready for its first lookup.

#include <curl/curl.h>
#include <dlfcn.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QPainter>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cstring>
#include <thread>
#include <vector>

#ifdef BARE_WINDOW_LOOKUP_READY
#include <malloc.h>

#include "lookup/prepare.h"
#endif

namespace {

QFont face(int points) {
    QFont font;
#if defined(Q_OS_MACOS)
    font.setFamilies({QStringLiteral("Helvetica")});
#elif defined(Q_OS_WIN)
    font.setFamilies({QStringLiteral("Arial")});
#else
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
#endif
    font.setPointSize(points);
    return font;
}

struct Sample {
    const char16_t* text;
    int points;
};

// The program's texts at start, each at the size it is shown in.
const Sample SAMPLES[] = {
    {u"単語", 16},
    {u"取得", 14},
    {u"Clipboard: OFF", 12},
    {u"貼り付け（単語）", 12},
    {u"コピー（アクセント付き）", 12},
    {u"🔊 発音 (slovnyk.ua)", 12},
    {u"カラー表示（ナゴロス）", 16},
    {u"アクセント記号付き", 16},
    {u"0", 28},
    {u"0", 20},
};

// Loads libcurl and initialises it, and reads the CA bundle it names into an OpenSSL
// store, as a lookup's preparation does. All of it is kept for the life of the process.
void prepare_lookup_libraries() {
#ifdef BARE_WINDOW_LOOKUP_READY
    lirvanto::prepare_lookup();
    malloc_trim(0);
#else
    void* curl = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!curl) return;
    auto global_init = reinterpret_cast<CURLcode (*)(long)>(dlsym(curl, "curl_global_init"));
    auto easy_init = reinterpret_cast<CURL* (*)()>(dlsym(curl, "curl_easy_init"));
    auto version_info = reinterpret_cast<curl_version_info_data* (*)(CURLversion)>(
        dlsym(curl, "curl_version_info"));
    if (!global_init || !easy_init || !version_info) return;
    global_init(CURL_GLOBAL_DEFAULT);
    static CURL* const handle = easy_init();
    (void)handle;
    const char* bundle = version_info(CURLVERSION_NOW)->cainfo;
    // libcurl brought OpenSSL's libcrypto in with it.
    void* crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!bundle || !crypto) return;
    auto store_new = reinterpret_cast<void* (*)()>(dlsym(crypto, "X509_STORE_new"));
    auto load_file =
        reinterpret_cast<int (*)(void*, const char*)>(dlsym(crypto, "X509_STORE_load_file"));
    if (!store_new || !load_file) return;
    static void* const store = store_new();
    if (store) load_file(store, bundle);
#endif
}

// Lays the texts out one below the other before it is shown, as any window's layout
// measures its widgets' texts, and draws them when painted.
class BareWindow : public QWidget {
  public:
    explicit BareWindow(bool prepare) : prepare_(prepare) {
        int y = 0;
        for (const Sample& sample : SAMPLES) {
            const QFont font = face(sample.points);
            const QString text = QString::fromUtf16(sample.text);
            const QFontMetrics metrics(font);
            y += metrics.height() + 8;
            lines_.push_back({font, text, QPoint(20, y - metrics.descent())});
            (void)metrics.horizontalAdvance(text);
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (const Line& line : lines_) {
            painter.setFont(line.font);
            painter.drawText(line.at, line.text);
        }
        if (prepare_) {
            prepare_ = false;
            QTimer::singleShot(0, this, [] { std::thread(prepare_lookup_libraries).detach(); });
        }
    }

  private:
    struct Line {
        QFont font;
        QString text;
        QPoint at;
    };
    std::vector<Line> lines_;
    bool prepare_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool prepare = !(argc > 1 && std::strcmp(argv[1], "--no-prepare") == 0);
    QApplication application(argc, argv);
    QApplication::setFont(face(16));
    QTranslator japanese;
    if (japanese.load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&japanese);
    BareWindow window(prepare);
    window.setWindowTitle(QStringLiteral("Ukrainian Lirvanto (slovnyk.ua)"));
    window.resize(880, 580);
    window.show();
    return application.exec();
}
