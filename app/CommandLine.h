#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for, judged before any application object exists so that
// --help and --version answer without a display.
namespace CommandLine {

enum class Kind { Window, Export, Archive, Help, Version, Error };

struct Decision
{
    Kind kind = Kind::Window;
    QString message; // for Error: one line, without the program name
};

// arguments: without the program name, as given (toolkit options still present).
Decision classify(const QStringList &arguments);

QString helpText();
QString versionText();

} // namespace CommandLine
