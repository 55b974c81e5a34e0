#pragma once

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "widget_test_support.hpp"

namespace mirl::test {

/// The whole window program run in a fresh current directory that holds a small picture file, so
/// that every report is the test's business.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(QStringLiteral("Mirl004a.bmp"), "BMP"));
        Reports().reports.clear();
    }

    void TearDown() override { QDir::setCurrent(previousFolder); }

    /// A file in the folder, by its full path.
    std::string Path(const char* name) const {
        return folder.filePath(QString::fromLatin1(name)).toStdString();
    }

    QTemporaryDir folder;
    QString previousFolder;
};

} // namespace mirl::test
