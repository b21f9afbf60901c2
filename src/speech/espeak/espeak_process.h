#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace lirvanto::espeak {

// Sets `process` up to run `program` with `arguments`, with no shell, reading nothing and
// with its standard output thrown away; only its standard error is read. On Windows it
// gets no console window of its own.
void configure_process(QProcess& process, const QString& program, const QStringList& arguments);

}  // namespace lirvanto::espeak
