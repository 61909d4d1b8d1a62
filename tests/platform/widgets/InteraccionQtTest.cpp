// The file dialog's views write the date of change with the program's locale, which follows
// the interface language, not with the system's.
#include "platform/widgets/InteraccionQt.h"
#include "support/EsperaQue.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
struct Fechas : FechasDialogoArchivo {
    using FechasDialogoArchivo::initStyleOption;
};
}  // namespace

TEST(DialogoArchivo, DatesOfChangeFollowTheProgramsLocale) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    QFileSystemModel m;
    const QModelIndex raiz = m.setRootPath(dir.path());
    ASSERT_TRUE(test::EsperaQue([&] { return m.rowCount(raiz) == 1; }));
    const QModelIndex fecha = m.index(0, 3, raiz);
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(espanol);
    Fechas f;
    QStyleOptionViewItem o;
    f.initStyleOption(&o, fecha);
    EXPECT_EQ(o.text, espanol.toString(m.lastModified(fecha), QLocale::ShortFormat));
    // Other columns keep the model's text.
    f.initStyleOption(&o, m.index(0, 0, raiz));
    EXPECT_EQ(o.text, "sub");
    QLocale::setDefault(QLocale::system());
}
