#include "DbTestSupport.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

using namespace kestrova;
using namespace kestrova::test;

TEST(ImageDataModuleCreation, RecreatesAMissingDatabaseFromTheBlankTemplateWithAWarning) {
    TempStation ts;
    QDir().mkpath(ts.path("ImageDatabase"));
    ASSERT_TRUE(QFile::copy(BlankTemplatePath(), ts.path("ImageDatabase/KestrovaImageDataBlank.mdb")));
    ts.prompter.expectMessage("Image Database Created.");

    ImageDataModuleCreation created = TImageDataModule::Create(ts.station);

    ASSERT_TRUE(created.module);
    EXPECT_EQ(created.exitCode, 0);
    ASSERT_EQ(ts.prompter.shown().size(), 1u);
    EXPECT_EQ(ts.prompter.shown()[0].text,
              "Warning!!\n\nThe KestrovaNT Image database has been created from the blank dataset.");
    EXPECT_EQ(ts.prompter.shown()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ReadFileBytes(ts.path("ImageDatabase/KestrovaImageData.mdb")), ReadFileBytes(BlankTemplatePath()));
    EXPECT_EQ(Scalar(*created.module, "select * from NextSeq"), "1");
}

TEST(ImageDataModuleCreation, KeepsAnExistingDatabaseWithoutAWord) {
    TempStation ts;
    QDir().mkpath(ts.path("ImageDatabase"));
    const QString file = ts.path("ImageDatabase/KestrovaImageData.mdb");
    ASSERT_TRUE(QFile::copy(BlankTemplatePath(), file));
    QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
    {
        TImageDataModule first(ts.station, file);
        InsertImage(first, 7, "12345", "REQS1001");
    }
    // No template beside it: it is not needed when the database exists.
    ts.station.editSetup().ProgramDir = ts.dir.path(); // without the trailing separator
    ImageDataModuleCreation created = TImageDataModule::Create(ts.station);
    ASSERT_TRUE(created.module);
    EXPECT_TRUE(ts.prompter.shown().empty());
    EXPECT_EQ(created.module->location(), file);
    EXPECT_EQ(Scalar(*created.module, "select * from NextSeq"), "8");
}

TEST(ImageDataModuleCreation, EndsWithExitCodeOneWhenTheDatabaseCannotBeRecreated) {
    // Template missing beside a missing database; and no ImageDatabase folder at all.
    for (const bool folderExists : {true, false}) {
        TempStation ts;
        if (folderExists) QDir().mkpath(ts.path("ImageDatabase"));
        ts.prompter.expectMessage("Image Database Error.");

        ImageDataModuleCreation created = TImageDataModule::Create(ts.station);

        EXPECT_FALSE(created.module);
        EXPECT_EQ(created.exitCode, 1);
        ASSERT_EQ(ts.prompter.shown().size(), 1u);
        EXPECT_EQ(ts.prompter.shown()[0].text, "ERROR!!\n\nThe KestrovaNT Image database which should be located at: "
                                               "\n\n" +
                                                   ts.path("ImageDatabase/KestrovaImageData.mdb") +
                                                   "\n\ncannot be found or recreated.");
        EXPECT_EQ(ts.prompter.shown()[0].icon, MessageIcon::Error);
        EXPECT_FALSE(QFile::exists(ts.path("ImageDatabase/KestrovaImageData.mdb")));
    }
}

TEST(ImageDataModuleCreation, AMalformedServerFileIsReportedLikeAMissingDatabase) {
    TempStation ts;
    QDir().mkpath(ts.path("ImageDatabase"));
    ASSERT_TRUE(WriteFile(ts.path("ImageDatabase/postgresql.uri"), "# the site's server\nmysql://somewhere/db\n"));
    ts.prompter.expectMessage("Image Database Error.");

    ImageDataModuleCreation created = TImageDataModule::Create(ts.station);

    EXPECT_FALSE(created.module);
    EXPECT_EQ(created.exitCode, 1);
    ASSERT_EQ(ts.prompter.shown().size(), 1u);
    EXPECT_TRUE(ts.prompter.shown()[0].text.contains("postgresql.uri"));
}

TEST(ImageDataModuleCreation, ServerUriKeepsThePasswordOutOfMessages) {
    QString error;
    const auto c = ParsePostgresUri("postgresql://lab:s%40cret@db.example:6543/images?sslmode=require", &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->host, "db.example");
    EXPECT_EQ(c->port, 6543);
    EXPECT_EQ(c->database, "images");
    EXPECT_EQ(c->user, "lab");
    EXPECT_EQ(c->password, "s@cret");
    EXPECT_EQ(c->options, "sslmode='require';connect_timeout=5");
    EXPECT_FALSE(c->display.contains("cret"));
    EXPECT_FALSE(ParsePostgresUri("postgresql://host-only", &error));
    EXPECT_FALSE(ParsePostgresUri("postgresql:///db", &error));
}

TEST(ImageDataModuleCreation, ModulesSideBySideHaveConnectionsOfTheirOwn) {
    DbStation s(DbEngine::SQLite);
    KESTROVA_NEED_DB(s);
    auto second = s.another();
    EXPECT_NE(s.db().connectionName(), second->connectionName());
    InsertImage(s.db(), 1, "A1", "D1");
    InsertImage(*second, 2, "A2", "D2");
    EXPECT_EQ(Scalar(s.db(), "select count(*) from ImageData"), "2");
    const QString name = second->connectionName();
    second.reset();
    EXPECT_FALSE(QSqlDatabase::contains(name));
    EXPECT_EQ(Scalar(s.db(), "select * from NextSeq"), "3");
}
