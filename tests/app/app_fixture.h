#pragma once

// Shared by the window's tests: a window in a private working directory, the two sites
// faked over HTTPS, key presses that take the platform's path, and answering dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/commands/log_writer.h"
#include "app/lirvanto_app.h"
#include "support/https_server.h"

// QtGui's entry points for synthetic key input, the ones QtTest's key clicks use: the
// press goes through the shortcut override, the window and its focus widget, as a real
// one does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace lirvanto::test {

// Runs the event loop for `ms` milliseconds.
inline void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool wait_for(const std::function<bool()>& done, int timeout_ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        pump(5);
    }
    return true;
}

// A press and release of `key` in `window`, delivered to its focus widget.
inline void press_key(QWindow* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QString text = QStringLiteral("\r");
    if (!qt_sendShortcutOverrideEvent(window, 0, key, mods, text, false, 1))
        qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods, text, false, 1);
    QCoreApplication::processEvents();
}

// Hands the next popup menu to `answer` as soon as it shows (the menu's own event loop
// runs meanwhile), however long a slow build takes to open it; gives up after 10 s.
inline void answer_next_menu(std::function<void(QMenu*)> answer) {
    auto* poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, clock, answer = std::move(answer)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && clock->elapsed() < 10000) return;
        poll->stop();
        poll->deleteLater();
        if (menu) answer(menu);
    });
    poll->start();
}

// A click (or a double-click) of the left button at `pos` in `widget`, through the window
// as a real one comes: focus on click, double-click timing and all.
inline void click_widget(QWidget* widget, QPoint pos, bool twice = false) {
    static int timestamp = 0;
    QWindow* window = widget->window()->windowHandle();
    const QPointF local = widget->mapTo(widget->window(), pos);
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    timestamp += 1000;  // never a double-click with the previous click
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, ++timestamp);
        qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, ++timestamp);
    }
    QCoreApplication::processEvents();
}

struct Dialog {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString informative;
    QString detail;
};

// Runs `action` and answers the first message box it opens with Return, as a user
// would, after running `while_open`. Returns what the box said, or nothing.
inline std::optional<Dialog> run_answering_dialog(const std::function<void()>& action,
                                                  const std::function<void()>& while_open = {}) {
    std::optional<Dialog> seen;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen) return;
        seen = Dialog{box->windowTitle(), box->text(), box->icon(), box->informativeText(),
                      box->detailedText()};
        if (while_open) while_open();
        box->done(QMessageBox::Ok);
    });
    watcher.start();
    action();
    return seen;
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The two dictionary sites, answering from pages keyed by the word asked for. A word
// without a page gets a primary page without stress information and a fallback 404.
class FakeSites {
  public:
    FakeSites() {
        server_.server().Get("/index.php", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
            hold_back(req.get_param_value("swrd"));
            if (const int status = status_for(req.get_param_value("swrd"))) {
                res.status = status;
                return;
            }
            res.set_content(page(primary_, req.get_param_value("swrd"))
                                .value_or("<html><body><p>Нічого не знайдено</p></body></html>"),
                            "text/html; charset=utf-8");
        });
        server_.server().Get(
            R"(/dict/newsum/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
                const std::string word = httplib::detail::decode_url(req.matches[1], false);
                hold_back(word);
                if (const int status = status_for(word)) {
                    res.status = status;
                    return;
                }
                if (auto found = page(fallback_, word))
                    res.set_content(*found, "text/html; charset=utf-8");
                else
                    res.status = 404;
            });
        server_.start();
        server_.route_sites(3);
    }
    ~FakeSites() { stopping_ = true; }

    void set_primary(const std::string& word, const std::string& html) {
        std::lock_guard lock(mutex_);
        primary_[word] = html;
    }
    void set_fallback(const std::string& word, const std::string& html) {
        std::lock_guard lock(mutex_);
        fallback_[word] = html;
    }
    // Both sites answer for `word` only after `ms` milliseconds.
    void set_delay(const std::string& word, int ms) {
        std::lock_guard lock(mutex_);
        delays_[word] = ms;
    }
    // Both sites answer for `word` with `status` and no page.
    void set_status(const std::string& word, int status) {
        std::lock_guard lock(mutex_);
        statuses_[word] = status;
    }
    // Requests wait at most `timeout_s` for an answer.
    void set_timeout(long timeout_s) { server_.route_sites(timeout_s); }
    std::size_t request_count() const { return server_.requests().size(); }
    std::vector<RecordedRequest> requests() const { return server_.requests(); }

  private:
    int status_for(const std::string& word) const {
        std::lock_guard lock(mutex_);
        const auto it = statuses_.find(word);
        return it == statuses_.end() ? 0 : it->second;
    }

    void hold_back(const std::string& word) const {
        int ms = 0;
        {
            std::lock_guard lock(mutex_);
            if (const auto it = delays_.find(word); it != delays_.end()) ms = it->second;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::optional<std::string> page(const std::map<std::string, std::string>& pages,
                                    const std::string& word) const {
        std::lock_guard lock(mutex_);
        const auto it = pages.find(word);
        if (it == pages.end()) return std::nullopt;
        return it->second;
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::string> primary_, fallback_;
    std::map<std::string, int> delays_;
    std::map<std::string, int> statuses_;
    std::atomic<bool> stopping_{false};
    // Last, so that it stops before what its handlers read goes.
    HttpsServer server_;
};

// The primary page for слово: stress on its first о (index 2), with a recording.
inline const std::string SLOVO_PAGE =
    "<html><body><h4 class=\"text-uppercase\"><b>сл<span class=\"nagolos\">о</span>во</b>"
    "<audio src=\"/audio/slovo.mp3\"></audio></h4></body></html>";
inline const std::string SLOVO_AUDIO = "https://slovnyk.ua/audio/slovo.mp3";

// A window, in a working directory of its own so that its results log starts afresh.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path().toStdString());
        root = std::make_unique<QWidget>();
        app = std::make_unique<LirvantoApp>(root.get());
    }
    void TearDown() override {
        app.reset();
        root.reset();
        std::filesystem::current_path(previous_dir_);
    }

    // Shows the window and waits until it has the focus, as at start-up.
    void show_window() {
        root->show();
        root->activateWindow();
        ASSERT_TRUE(wait_for([&] { return QApplication::activeWindow() == root.get(); }));
    }

    // Runs the event loop until the running lookup has ended (its outcome applied, any
    // dialog answered) and its row is in the log.
    void finish_lookup() {
        ASSERT_TRUE(wait_for([&] { return !app->_lookup_running(); }, 30000));
        ASSERT_TRUE(flush_result_log());
    }
    // A whole lookup of what the word field holds.
    void lookup() {
        app->fetch_word();
        finish_lookup();
    }

    // The widgets Tab visits, in order, with the pronunciation button enabled.
    QList<QWidget*> tab_order() const {
        return QList<QWidget*>() << app->entry << button("取得") << app->btn_clip_toggle
                                 << button("貼り付け（単語）") << button("コピー（アクセント付き）")
                                 << app->btn_audio << app->txt << app->entry_accented;
    }

    QPushButton* button(const QString& text) const {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    std::filesystem::path log_path() const {
        return std::filesystem::current_path() / "results_slovnyk.csv";
    }
    std::string log_bytes() const { return read_bytes(log_path()); }

    std::unique_ptr<QWidget> root;
    std::unique_ptr<LirvantoApp> app;

  private:
    QTemporaryDir dir_;
    std::filesystem::path previous_dir_;
};

}  // namespace lirvanto::test
