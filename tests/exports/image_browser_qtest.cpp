// The image browser driven as a user drives it, on a folder made here: good pictures of every
// listed type among a damaged, an empty, a huge-header and a too-wide one, and a text file.
// Thumbnails, their stop by Esc, by a status-panel click, by a folder change and by closing,
// the preview, stepping, the details panels and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <functional>

#include "exports/image_browser.h"
#include "exports/qt/image_browser_window.h"
#include "exports/qt/picture_support.h"
#include "platform/pictures/qt/image_library.h"
#include "platform/testing/scripted.h"

using exports::qt::frmAIL;

namespace {

const QColor kSheet(48, 48, 48);

// processEvents of the program, with a hook a test uses to act in the middle of a build.
struct HookedDesktop : platform::testing::ScriptedDesktop {
    std::function<void()> onEvents;
    void processEvents() override {
        ScriptedDesktop::processEvents();
        QCoreApplication::processEvents();
        if (onEvents) {
            auto f = onEvents;
            f();
        }
    }
};

void writeBytes(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

QImage gradient(int w, int h, QImage::Format f = QImage::Format_RGB32) {
    QImage img(w, h, f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(200, 40 + 150 * x / w, 40 + 150 * y / h));
    return img;
}

// A BMP header of a 40000 x 40000 24-bit picture, and nothing after it.
std::string hugeBmpHeader() {
    std::string b(54, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 40000);
    put32(22, 40000);
    b[26] = 1;
    b[28] = 24;
    return b;
}

const QStringList kListed = {"a.jpg",      "b.gif",         "c.bmp",
                             "d.png",      "e_damaged.jpg", "f_empty.png",
                             "g_huge.bmp", "h_wide.png",    "k_upper.JPG"};
const QStringList kUnreadable = {"e_damaged.jpg", "f_empty.png", "g_huge.bmp", "h_wide.png"};

}  // namespace

class ImageBrowserTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString dir, sub, empty;
    std::unique_ptr<platform::testing::Scripted> scripted;
    HookedDesktop desktop;
    int beeps = 0;

    std::string path(const QString& name) const { return (dir + "/" + name).toStdString(); }

    frmAIL* open(const QString& folder, int w = 1000, int h = 700, bool show = true) {
        auto* win = new frmAIL(nullptr);
        win->setAttribute(Qt::WA_DeleteOnClose, false);
        win->resize(w, h);
        win->setPath(folder.toStdString() + "/");
        if (show) win->doShow();
        return win;
    }

    static QColor centre(QLabel* t) {
        const QImage img = t->pixmap().toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    }

  private slots:
    void initTestCase() {
        dir = tmp.path() + "/pictures";
        sub = dir + "/sub";
        empty = tmp.path() + "/nothing";
        QDir().mkpath(sub);
        QDir().mkpath(empty);
        QVERIFY(gradient(64, 48).save(dir + "/a.jpg", "JPG"));
        platform::ImageLibrary lib;
        const int32_t g = lib.addImage(gradient(30, 40));
        QVERIFY(lib.saveImageFile(g, path("b.gif"), platform::ImageLibrary::GIF));
        QVERIFY(gradient(400, 100, QImage::Format_RGB888).save(dir + "/c.bmp", "BMP"));
        QImage alpha = gradient(100, 400, QImage::Format_ARGB32);
        alpha.setPixelColor(0, 0, QColor(0, 0, 0, 0));
        QVERIFY(alpha.save(dir + "/d.png", "PNG"));
        writeBytes(dir + "/e_damaged.jpg",
                   std::string("\xFF\xD8\xFF\xE0", 4) + "not a picture at all");
        writeBytes(dir + "/f_empty.png", "");
        writeBytes(dir + "/g_huge.bmp", hugeBmpHeader());
        QVERIFY(gradient(40000, 2).save(dir + "/h_wide.png", "PNG"));
        QVERIFY(gradient(20, 20).save(dir + "/k_upper.JPG", "JPG"));
        writeBytes(dir + "/notes.txt", "not listed");
        QVERIFY(gradient(50, 50).save(sub + "/z.png", "PNG"));
    }

    void init() {
        scripted = std::make_unique<platform::testing::Scripted>();
        desktop = HookedDesktop();
        platform::installDesktop(&desktop);
        beeps = 0;
        exports::pictureHooks().beep = [this] { ++beeps; };
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() {
        exports::pictureHooks() = {};
        scripted.reset();
    }

    void listsThePicturesInOrderAndBuildsEveryThumbnail() {
        QStringList progress;
        desktop.onEvents = [&] {
            if (auto* w = exports::qt::imageBrowser(); w && w->panelText(1).startsWith("Creating"))
                progress << w->panelText(1);
        };
        std::unique_ptr<frmAIL> w(exports::qt::openImageBrowser(nullptr, dir.toStdString() + "/"));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        desktop.onEvents = nullptr;

        QCOMPARE(w->windowTitle(), "Image Browser  [" + dir + "]");
        QTreeWidget* list = w->FileList1();
        QCOMPARE(list->headerItem()->text(0), QString("#"));
        QCOMPARE(list->headerItem()->text(1), QString("Name"));
        QCOMPARE(list->headerItem()->text(2), QString("Date"));
        QCOMPARE(list->topLevelItemCount(), kListed.size());
        for (int i = 0; i < kListed.size(); ++i) {
            QCOMPARE(list->topLevelItem(i)->text(0), QString::number(i + 1));
            QCOMPARE(list->topLevelItem(i)->text(1), kListed[i]);
            QVERIFY(!list->topLevelItem(i)->text(2).isEmpty());
        }

        // Every file has its thumbnail: the pictures in their cells, the unreadable ones an
        // empty frame whose tooltip says why.
        QCOMPARE(w->thumbState(), int16_t(0));
        QCOMPARE(w->thumbnailsMade(), kListed.size());
        for (int i = 1; i <= kListed.size(); ++i) {
            QLabel* t = w->thumbnail(i);
            const QString name = kListed[i - 1];
            QVERIFY2(t->toolTip().startsWith(name + QString(" [%1/%2]").arg(i).arg(kListed.size())),
                     qPrintable(t->toolTip()));
            QCOMPARE(t->pixmap().size(), QSize(100, 100));
            QCOMPARE(t->pixmap().toImage().pixelColor(0, 0), QColor(Qt::white));
            if (kUnreadable.contains(name)) {
                QCOMPARE(centre(t), kSheet);
                QVERIFY2(t->toolTip().contains('\n'), qPrintable(name));
            } else {
                QVERIFY2(centre(t) != kSheet, qPrintable(name));
            }
        }
        // 400 x 100 sits in the middle of its cell, 25 pixels high.
        const QImage c = w->thumbnail(3)->pixmap().toImage();
        QCOMPARE(c.pixelColor(50, 30), kSheet);
        QVERIFY(c.pixelColor(50, 40) != kSheet);
        QVERIFY(c.pixelColor(50, 60) != kSheet);
        QCOMPARE(c.pixelColor(50, 70), kSheet);
        QVERIFY(w->thumbnail(8)->toolTip().contains("too large"));

        QCOMPARE(progress.first(), QString("Creating thumbnail 1 of 9 (ESC to stop) "));
        QCOMPARE(progress.last(), QString("Creating thumbnail 9 of 9 (ESC to stop) "));
        QCOMPARE(w->panelText(1), QString());  // the progress text goes at the end
        QCOMPARE(w->fileIndex(), 0);
        QCOMPARE(w->currentImagePath(), path("a.jpg"));
    }

    void showsTheFileDetailsInTheStatusPanels() {
        std::unique_ptr<frmAIL> w(open(dir, 1000, 700, false));
        QCOMPARE(w->panelText(1), QString::fromStdString(path("a.jpg")));
        QCOMPARE(w->panelTip(1), QString("a.jpg"));
        QCOMPARE(w->panelTip(2), QString("File Date"));
        QCOMPARE(w->panelText(3), QString("%1 KB").arg(QFileInfo(dir + "/a.jpg").size() / 1024));
        QCOMPARE(w->panelTip(3), QString("File Size"));
        QCOMPARE(w->panelText(4), QString("64 x 48"));
        QCOMPARE(w->panelTip(4), QString("Pixel Dimensions"));
        QCOMPARE(w->panelTip(5), QString("Color Depth"));
        QCOMPARE(w->panelTip(6), QString("File Type"));

        struct Row {
            int index;
            const char *size, *depth, *type;
        } const rows[] = {
            {0, "64 x 48", "24 Bits/Pixel", "JPG"},   {1, "30 x 40", "8 Bits/Pixel", "GIF"},
            {2, "400 x 100", "24 Bits/Pixel", "BMP"}, {3, "100 x 400", "32 Bits/Pixel", "PNG"},
            {8, "20 x 20", "24 Bits/Pixel", "JPG"},
        };
        for (const Row& r : rows) {
            w->selectListRow(r.index);
            QCOMPARE(w->panelText(4), QString(r.size));
            QCOMPARE(w->panelText(5), QString(r.depth));
            QCOMPARE(w->panelText(6), QString(r.type));
            QCOMPARE(w->panelText(1), QString::fromStdString(path(kListed[r.index])));
        }
        // The pictures that cannot be read say so where the path stands; the preview stays empty.
        for (const QString& name : kUnreadable) {
            w->selectListRow(int(kListed.indexOf(name)));
            QVERIFY2(
                !w->panelText(1).isEmpty() && w->panelText(1) != QString::fromStdString(path(name)),
                qPrintable(w->panelText(1)));
            QCOMPARE(w->panelTip(1), name);
            QCOMPARE(w->panelText(4), QString());
            QCOMPARE(w->panelText(6), name.right(3).toUpper());
            const QImage p = w->preview()->image();
            QCOMPARE(p.pixelColor(p.width() / 2, p.height() / 2), kSheet);
        }
        QVERIFY(w->panelText(1).contains("40000 x 2"));
    }

    void escStopsAfterTheThumbnailInHandAndAClickBuildsAgain() {
        desktop.escAfterPolls = 2;  // Esc found at the third look, after thumbnail 3
        std::unique_ptr<frmAIL> w(open(dir));
        QCOMPARE(w->thumbnailsMade(), 3);
        QVERIFY(!w->thumbnail(3)->pixmap().isNull());
        QCOMPARE(w->thumbState(), int16_t(0));
        QCOMPARE(w->panelText(1), QString());
        desktop.escAfterPolls = -1;
        w->stb_PanelClick(1);  // nothing runs: nothing to stop
        w->pb2_Click();
        QCOMPARE(w->thumbnailsMade(), kListed.size());
        w->pb2_Click();  // all made: a click does nothing
        QCOMPARE(w->thumbnailsMade(), kListed.size());
    }

    void aStatusPanelClickStopsTheBuild() {
        std::unique_ptr<frmAIL> w(open(dir, 1000, 700, false));
        w->show();
        desktop.onEvents = [&] {
            if (w->panelText(1).startsWith("Creating thumbnail 5 ")) {
                desktop.onEvents = nullptr;
                QTest::mouseClick(w->statusBar()->panel(3), Qt::LeftButton);
                // A second build asked for while one runs returns at once.
                w->buildThumbnails();
            }
        };
        w->buildThumbnails();
        QCOMPARE(w->thumbnailsMade(), 5);
        QVERIFY(!w->thumbnail(5)->pixmap().isNull());
        QCOMPARE(w->thumbState(), int16_t(0));
    }

    void aFolderChangeDuringTheBuildBuildsTheNewFolder() {
        std::unique_ptr<frmAIL> w(open(dir, 1000, 700, false));
        w->show();
        desktop.onEvents = [&] {
            if (w->panelText(1).startsWith("Creating thumbnail 2 ")) {
                desktop.onEvents = nullptr;
                w->Dir1()->setPath(sub.toStdString());
            }
        };
        w->buildThumbnails();
        QCOMPARE(w->windowTitle(), "Image Browser  [" + sub + "]");
        QCOMPARE(w->FileList1()->topLevelItemCount(), 1);
        QCOMPARE(w->thumbnailsMade(), 1);
        QVERIFY(w->thumbnail(1)->toolTip().startsWith("z.png [1/1]"));
        QVERIFY(centre(w->thumbnail(1)) != kSheet);
        QCOMPARE(w->currentImagePath(), (sub + "/z.png").toStdString());
        QCOMPARE(w->thumbState(), int16_t(0));
    }

    void closingDuringTheBuildEndsIt() {
        QPointer<frmAIL> w = open(dir, 1000, 700, false);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->show();
        desktop.onEvents = [&] {
            if (w && w->panelText(1).startsWith("Creating thumbnail 4 ")) {
                desktop.onEvents = nullptr;
                w->close();
                // The window may be gone the moment events are looked at again.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        w->buildThumbnails();
        QVERIFY(w.isNull());
    }

    void previewCentresWhatFitsAndScalesWhatDoesNot() {
        std::unique_ptr<frmAIL> w(open(dir, 1000, 700, false));
        const QImage big = w->preview()->image();
        const int W = w->preview()->width(), H = w->preview()->height();
        QCOMPARE(big.size(), QSize(W, H));
        auto at = exports::ail::previewPlacement(W, H, 64, 48);
        QVERIFY(!at.scaled);
        QCOMPARE(big.pixelColor(at.x - 1, at.y - 1), QColor(Qt::white));
        QCOMPARE(big.pixelColor(at.x + 64, at.y + 48), QColor(Qt::white));
        QVERIFY(big.pixelColor(at.x + 32, at.y + 24) != kSheet);
        QCOMPARE(big.pixelColor(at.x - 3, at.y + 24), kSheet);

        // Narrower than the 400 x 100 picture: scaled into the preview, the loaded size kept.
        w->resize(480, 500);
        w->Form_Resize();
        w->selectListRow(2);
        QCOMPARE(w->pictureWidth(), 400);
        const QImage small = w->preview()->image();
        at =
            exports::ail::previewPlacement(w->preview()->width(), w->preview()->height(), 400, 100);
        QVERIFY(at.scaled);
        QVERIFY(at.width < 400);
        QCOMPARE(small.pixelColor(at.x - 1, at.y - 1), QColor(Qt::white));
        QCOMPARE(small.pixelColor(at.x + at.width, at.y + at.height), QColor(Qt::white));
        QVERIFY(small.pixelColor(at.x + at.width / 2, at.y + at.height / 2) != kSheet);
    }

    void mouseButtonsOnThePreviewStepRoundAndThumbnailsChoose() {
        std::unique_ptr<frmAIL> w(open(dir));
        QTest::mouseClick(w->preview(), Qt::RightButton);
        QCOMPARE(w->fileIndex(), kListed.size() - 1);
        QCOMPARE(w->currentImagePath(), path("k_upper.JPG"));
        QCOMPARE(w->FileList1()->currentItem()->text(1), QString("k_upper.JPG"));
        QTest::mouseClick(w->preview(), Qt::LeftButton);
        QCOMPARE(w->fileIndex(), 0);
        QTest::mouseClick(w->preview(), Qt::LeftButton);
        QCOMPARE(w->currentImagePath(), path("b.gif"));

        QTest::mouseClick(w->thumbnail(4), Qt::LeftButton);
        QTRY_COMPARE(w->fileIndex(), 3);
        QCOMPARE(w->currentImagePath(), path("d.png"));
        QCOMPARE(w->FileList1()->currentItem()->text(1), QString("d.png"));

        // A row chosen in the list shows that file, and a click on the preview steps on from it.
        w->FileList1()->setCurrentItem(w->FileList1()->topLevelItem(6));
        QCOMPARE(w->currentImagePath(), path("g_huge.bmp"));
        QCOMPARE(w->fileIndex(), 6);
        QTest::mouseClick(w->preview(), Qt::LeftButton);
        QCOMPARE(w->currentImagePath(), path("h_wide.png"));
        QCOMPARE(w->FileList1()->currentItem()->text(1), QString("h_wide.png"));
        w->FileList1()->setCurrentItem(w->FileList1()->topLevelItem(1));
        QTest::mouseClick(w->preview(), Qt::RightButton);
        QCOMPARE(w->currentImagePath(), path("a.jpg"));
    }

    // A photograph of 7000 x 5000 (35 megapixels, over Qt's own limit of 128 MiB) is shown,
    // measured, made a thumbnail and copied whole; only a picture beyond the stated cap is
    // refused, and the message says how large it is and what the cap is.
    void aLargePhotographOpensAndOnlyPicturesBeyondTheCapAreRefused() {
        const QString big = tmp.path() + "/big";
        QDir().mkpath(big);
        {
            QImage photo(7000, 5000, QImage::Format_RGB32);
            QPainter p(&photo);
            QLinearGradient g(0, 0, 7000, 5000);
            g.setColorAt(0, QColor(30, 90, 160));
            g.setColorAt(1, QColor(220, 180, 40));
            p.fillRect(photo.rect(), g);
            p.end();
            QVERIFY(photo.save(big + "/a_photo.jpg", "JPG", 60));
        }
        // A BMP header of 12000 x 12000 (144 megapixels), nothing after it.
        std::string header = hugeBmpHeader();
        for (int at : {18, 22})
            for (int i = 0; i < 4; ++i) header[at + i] = char((12000u >> (8 * i)) & 0xFF);
        writeBytes(big + "/b_beyond.bmp", header);

        std::unique_ptr<frmAIL> w(open(big));
        QVERIFY(centre(w->thumbnail(1)) != kSheet);
        w->selectListRow(0);
        QCOMPARE(w->panelText(1), big + "/a_photo.jpg");
        QCOMPARE(w->panelText(4), QString("7000 x 5000"));
        QCOMPARE(w->panelText(5), QString("24 Bits/Pixel"));
        QCOMPARE(w->pictureWidth(), 7000);
        const QImage shown = w->preview()->image();
        const auto at = exports::ail::previewPlacement(shown.width(), shown.height(), 7000, 5000);
        QVERIFY(at.scaled);
        QCOMPARE(shown.pixelColor(at.x - 1, at.y - 1), QColor(Qt::white));
        QVERIFY(qAbs(shown.pixelColor(at.x + at.width / 2, at.y + at.height / 2).red() - 125) < 20);

        w->bt_Click(0);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(7000, 5000));
        QGuiApplication::clipboard()->clear();

        w->selectListRow(1);
        QVERIFY2(w->panelText(1).contains("too large: 12000 x 12000 pixels"),
                 qPrintable(w->panelText(1)));
        QVERIFY2(w->panelText(1).contains("128 megapixels"), qPrintable(w->panelText(1)));
        QVERIFY(w->thumbnail(2)->toolTip().contains("too large"));
    }

    // A damaged GIF says what giflib found, in giflib's words.
    void aDamagedGifSaysWhyInGiflibsWords() {
        const QString gifs = tmp.path() + "/gifs";
        QDir().mkpath(gifs);
        platform::ImageLibrary lib;
        const int32_t g = lib.addImage(gradient(30, 40));
        QVERIFY(
            lib.saveImageFile(g, (gifs + "/whole.gif").toStdString(), platform::ImageLibrary::GIF));
        QFile whole(gifs + "/whole.gif");
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // Cut just before the picture's data: after its descriptor (which follows the screen,
        // the colour table and the extensions), before the code size. giflib gives no code for
        // this damage.
        const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
        qsizetype descriptor = 13 + ((at(10) & 0x80) ? 3 << ((at(10) & 7) + 1) : 0);
        while (at(descriptor) == 0x21) {
            descriptor += 2;
            while (at(descriptor) != 0) descriptor += at(descriptor) + 1;
            ++descriptor;
        }
        QCOMPARE(at(descriptor), 0x2C);
        writeBytes(gifs + "/cut.gif", bytes.left(descriptor + 10).toStdString());

        std::unique_ptr<frmAIL> w(open(gifs));
        QCOMPARE(w->File1().names().front(), std::string("cut.gif"));
        w->selectListRow(0);
        QVERIFY2(w->panelText(1).contains("Failed to read from given file"),
                 qPrintable(w->panelText(1)));
        QVERIFY2(!w->panelText(1).contains("GIF error"), qPrintable(w->panelText(1)));
        QVERIFY(w->thumbnail(1)->toolTip().contains("Failed to read from given file"));
    }

    // Esc ends a running build first (the window stays); with no build running it closes the
    // window. The key reaches the window from the control that has the focus.
    void escStopsTheBuildThenClosesTheWindow() {
        std::unique_ptr<frmAIL> w(open(dir, 1000, 700, false));
        w->show();
        desktop.onEvents = [&] {
            if (w->panelText(1).startsWith("Creating thumbnail 4 ")) {
                desktop.onEvents = nullptr;
                QTest::keyClick(w->FileList1(), Qt::Key_Escape);
            }
        };
        w->buildThumbnails();
        QCOMPARE(w->thumbnailsMade(), 4);
        QVERIFY(w->isVisible());
        QTest::keyClick(w->FileList1(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // A folder of many pictures: the sheet keeps at most kKeptThumbnails thumbnails and one
    // image per place in view, whatever the folder holds; a thumbnail scrolled back into view
    // is made again from its own picture.
    void aLargeFolderKeepsABoundedNumberOfThumbnails() {
        const QString many = tmp.path() + "/many";
        QDir().mkpath(many);
        const int count = frmAIL::kKeptThumbnails + 60;
        auto colourOf = [](int i) { return QColor(40 + i % 200, 200 - i % 150, (7 * i) % 256); };
        for (int i = 0; i < count; ++i) {
            QImage img(4, 3, QImage::Format_RGB32);
            img.fill(colourOf(i));
            QVERIFY(img.save(many + QString("/p%1.png").arg(i, 3, 10, QChar('0'))));
        }
        std::unique_ptr<frmAIL> w(open(many));
        QCOMPARE(w->thumbnailsMade(), count);
        QVERIFY2(w->thumbnailsKept() <= frmAIL::kKeptThumbnails,
                 qPrintable(QString::number(w->thumbnailsKept())));
        const int places = exports::ail::visibleThumbnails(float(w->sheet()->width()), 100) + 1;
        const int images = int(w->sheet()->findChildren<QLabel*>().size());
        QVERIFY2(images <= places + 1,
                 qPrintable(QString("%1 images for %2 places").arg(images).arg(places)));

        // The first thumbnails were dropped while the build went on; in view they come back.
        QCOMPARE(centre(w->thumbnail(1)), colourOf(0));
        w->scrollBar()->setValue(count - 2);
        QVERIFY(w->thumbnail(count));
        QCOMPARE(centre(w->thumbnail(count)), colourOf(count - 1));
        QVERIFY(w->thumbnail(count)->toolTip().startsWith(
            QString("p%1.png [%2/%2]").arg(count - 1).arg(count)));
        w->scrollBar()->setValue(1);
        QCOMPARE(centre(w->thumbnail(2)), colourOf(1));
        QVERIFY(w->thumbnailsKept() <= frmAIL::kKeptThumbnails);
        QTest::mouseClick(w->thumbnail(3), Qt::LeftButton);
        QTRY_COMPARE(w->fileIndex(), 2);
    }

    void copyPutsThePictureOnTheClipboardAndBeeps() {
        std::unique_ptr<frmAIL> w(open(dir, 1000, 700, false));
        w->selectListRow(3);
        QTest::mouseClick(w->button(0), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(100, 400));
        QCOMPARE(beeps, 1);
        w->selectListRow(4);  // damaged
        w->bt_Click(0);
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        QCOMPARE(beeps, 2);
    }

    void aFolderWithoutPicturesAndTheFolderList() {
        {
            // Opened on an empty folder, the list's three headings fit beside each other.
            std::unique_ptr<frmAIL> e(open(empty));
            QHeaderView* h = e->FileList1()->header();
            const int dateEnd = h->sectionPosition(2) + h->fontMetrics().horizontalAdvance("Date");
            QVERIFY2(dateEnd <= e->FileList1()->viewport()->width(),
                     qPrintable(
                         QString("%1 > %2").arg(dateEnd).arg(e->FileList1()->viewport()->width())));
        }
        std::unique_ptr<frmAIL> w(open(dir));
        const QString lastDetails = w->panelText(4);
        w->Dir1()->setPath(empty.toStdString());
        QCOMPARE(w->windowTitle(), "Image Browser  [" + empty + "]");
        QCOMPARE(w->FileList1()->topLevelItemCount(), 0);
        QCOMPARE(w->thumbnailsMade(), 0);
        QCOMPARE(w->panelText(4), lastDetails);
        const QImage p = w->preview()->image();
        QCOMPARE(p.pixelColor(p.width() / 2, p.height() / 2), kSheet);
        QCOMPARE(w->currentImagePath(), std::string());

        // The folder list runs from the root to the folder, then its own folders; Enter on
        // one of them browses it.
        w->Dir1()->setPath(dir.toStdString());
        QListWidget* folders = w->Dir1()->list();
        QListWidgetItem* last = folders->item(folders->count() - 1);
        QCOMPARE(last->text().trimmed(), QString("sub"));
        QCOMPARE(folders->item(0)->text(), QString("/"));
        folders->setCurrentItem(last);
        emit folders->itemActivated(last);
        QTRY_COMPARE(w->browseFolder(), (sub + "/").toStdString());
        QCOMPARE(w->thumbnailsMade(), 1);
        // A folder that is not there: the nearest one that is.
        w->Dir1()->setPath((dir + "/gone/away").toStdString());
        QCOMPARE(w->browseFolder(), (dir + "/").toStdString());

        // Shift with a press on the folder list hides the drive list, and shows it again.
        QVERIFY(!w->Drive1()->isHidden());
        w->Dir1_MouseDown(Qt::ShiftModifier);
        QVERIFY(w->Drive1()->isHidden());
        w->Dir1_MouseDown(Qt::NoModifier);
        QVERIFY(w->Drive1()->isHidden());
        w->Dir1_MouseDown(Qt::ControlModifier);
        QVERIFY(!w->Drive1()->isHidden());
        QCOMPARE(w->Drive1()->itemText(0), QString("/"));
    }
};

QTEST_MAIN(ImageBrowserTest)
#include "image_browser_qtest.moc"
