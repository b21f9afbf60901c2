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
#include <string>
#include <thread>
#include <vector>

#ifdef BARE_WINDOW_LOOKUP_READY
#include <malloc.h>

#include "lookup/prepare.h"
#else
#include "lookup/net/net_module.h"
#include "modules/late_module.h"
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
    {u"🗣 読み上げ", 12},
    {u"カラー表示（ナゴロス）", 16},
    {u"アクセント記号付き", 16},
    {u"0", 28},
    {u"0", 20},
};

// Loads libcurl, OpenSSL and the CA store as a lookup's preparation does, through the
// program's own network module: a client is made and parses the CA bundle. All of it is
// kept for the life of the process.
void prepare_lookup_libraries() {
#ifdef BARE_WINDOW_LOOKUP_READY
    lirvanto::prepare_lookup();
    malloc_trim(0);
#else
    using Entry = const lirvanto::http::NetModule* (*)();
    const auto entry = reinterpret_cast<Entry>(lirvanto::modules::load_late_module(
        lirvanto::http::NET_MODULE_FILE, lirvanto::http::NET_MODULE_ENTRY));
    const lirvanto::http::NetModule* net = entry ? entry() : nullptr;
    if (!net || net->version != lirvanto::http::NET_MODULE_VERSION) return;
    static lirvanto::http::Transport* const client = net->open();
    if (client) net->load_trust_store(client, std::string());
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
