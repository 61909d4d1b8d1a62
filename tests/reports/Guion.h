#pragma once
// A Python script run by the system's interpreter (which has openpyxl): its standard output.
#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace kstr::test {

inline QByteArray Python(const QString& guion, const QStringList& args) {
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", guion} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

}  // namespace kstr::test
