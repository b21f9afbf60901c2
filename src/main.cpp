#include <QApplication>
#include <QWidget>

#include "app/lirvanto_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget root;
    LirvantoApp app(&root);
    root.show();
    return application.exec();
}
