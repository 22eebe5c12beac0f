#include "app/mainframe.h"
#include "evidence/outputverifier.h"
#include "export/backupdlg.h"
#include "export/backuprecorder.h"
#include "export/exportoutcomeline.h"
#include "platform/signingkey.h"
#include "player/controlids.h"
#include "player/kvxplayerview.h"
#include "session/playbacksession.h"
#include "snapshot/editcontrolids.h"
#include "snapshot/imageeditdlg.h"
#include "skin/skinbutton.h"
#include "tests/support/backuppanelfixture.h"
#include "tests/support/playerfixture.h"
#include "tests/support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void FlipByte(const QString& path, qsizetype at)
{
    QByteArray bytes = Read(path);
    bytes[at] = char(bytes[at] ^ 0x01);
    QVERIFY(Write(path, bytes));
}

// "PATH: STATUS" for each file a check found, as kvxtool verify prints them.
QStringList Verified(const QString& path, std::shared_ptr<const CEd25519Key> expected = nullptr)
{
    COutputVerifier verifier(std::move(expected));
    verifier.Verify(path.toStdString());
    QStringList lines;
    for (const CVerifiedFile& f : verifier.Results())
        lines << QString::fromStdString(f.m_strPath + ": " + VerifiedStatusText(f.m_status));
    return lines;
}

std::shared_ptr<const CEd25519Key> UserKey()
{
    std::string error;
    auto key = CSigningKey::Obtain(error);
    if (!key)
        qWarning("%s", error.c_str());
    return key;
}

// The user's private key made unreadable as a key for the life of this object; the
// key as it was comes back after.
class CDamagedKey {
public:
    CDamagedKey() : m_path(QString::fromStdString(CSigningKey::PrivateKeyPath())), m_key(Read(m_path))
    {
        Write(m_path, "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    }
    ~CDamagedKey() { Write(m_path, m_key); }
    const QString& Path() const { return m_path; }

private:
    const QString m_path;
    const QByteArray m_key;
};

// Another user's key, made in a config folder of its own.
std::shared_ptr<const CEd25519Key> OtherKey()
{
    const QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    std::string error;
    auto key = CSigningKey::Obtain(error);
    qputenv("XDG_CONFIG_HOME", old);
    return key;
}

const QStringList EXPORT_FILES = {"02_Capture.avi", "02_Capture.log", "02_Capture.txt", "02_Capture.sha256",
                                  "02_Capture.sha256.sig"};

} // namespace

// Exports and stills made through the real window are signed with the user's key,
// and a check of them catches every change; without a usable key they are still
// written, and the window says why they are unsigned.
class TestPlayerSigned : public QObject, public CBackupPanelFixture {
    Q_OBJECT

    // Camera 2 exported through the panel for a few frames: its folder.
    QString ExportThroughThePanel(CPlayerFixture& fixture, CKVXPlayerView* view)
    {
        CBackupDlg* dialog = OpenPanel(view);
        StartExport(dialog, 1);
        if (!QTest::qWaitFor([&] { return view->BackupRecorder()->FrameCount() >= 4; }, 20000))
            qWarning("the export took no frame");
        Click(dialog->StopButton());
        WaitForCompletion(view);
        return fixture.Folder() + "avi/";
    }

    // A copy of the export's files in a folder of their own, for one spoiling.
    static QString CopyOfExport(const QString& folder, const QString& into)
    {
        QDir().mkpath(into);
        for (const QString& name : EXPORT_FILES)
            QFile::copy(folder + name, into + "/" + name);
        return into + "/";
    }

    // The still the editor saves of camera 2: its path.
    static QString SaveStill(CPlayerFixture& fixture, CKVXPlayerView* view)
    {
        if (view->Session().IsExportWindowOpen())
            Click(view->Button(ctl::BACKUP)); // the editor opens with the panel closed
        Click(view->Button(ctl::CHANNEL_FIRST + 1));
        Click(view->Button(ctl::EDIT));
        if (!view->EditDialog())
            return {};
        Click(view->EditDialog()->Button(editctl::SAVE));
        const QStringList stills = QDir(fixture.Folder() + "Backup").entryList({"*.jpg"}, QDir::Files, QDir::Name);
        return stills.isEmpty() ? QString() : fixture.Folder() + "Backup/" + stills.last();
    }

private slots:
    // The note names the key and the signer; the check finds everything OK. Then any
    // byte changed in any of the five files fails and names that file, as do a file
    // gone, a signature gone, one swapped in from another output and another key.
    void windowExportIsSignedAndEveryChangeIsCaught()
    {
        CPlayerFixture fixture;
        auto frame = StartPaused(fixture, 4, 200);
        CKVXPlayerView* view = frame->View();
        const QString folder = ExportThroughThePanel(fixture, view);
        const auto key = UserKey();
        QVERIFY(key);
        const QString signer = QString::fromStdString(CSigningKey::SignerName());
        QVERIFY(Read(folder + "02_Capture.txt")
                    .contains(("SIGNED BY    : key " + key->Fingerprint() + " (").c_str() + signer.toUtf8()
                              + "), in 02_Capture.sha256.sig\r\n"));
        QVERIFY2(!view->BackupDialog()->OutcomeLine()->Text().contains("NOT SIGNED"),
                 qPrintable(view->BackupDialog()->OutcomeLine()->Text()));
        QVERIFY(fixture.m_messages.isEmpty());
        QStringList ok;
        for (const QString& name : EXPORT_FILES.mid(0, 3))
            ok << folder + name + ": OK";
        ok << folder + "02_Capture.sha256: OK";
        QCOMPARE(Verified(folder, key), ok);

        const QString still = SaveStill(fixture, view);
        QVERIFY(!still.isEmpty());
        const QTemporaryDir dir;
        for (const QString& name : EXPORT_FILES) {
            const QString copy = CopyOfExport(folder, dir.path() + "/" + name);
            FlipByte(copy + name, name.endsWith(".sig") ? Read(copy + name).size() - 10 : 40);
            QVERIFY2(Verified(copy).contains(copy + name + ": FAILED (changed)"), qPrintable(name));
        }
        struct CCase {
            const char* name;
            const char* removed;
            QString named;
            const char* status;
        };
        for (const CCase& c : {CCase{"missing", "02_Capture.log", "02_Capture.log", "MISSING"},
                               CCase{"unsigned", "02_Capture.sha256.sig", "02_Capture.sha256", "NOT SIGNED"},
                               CCase{"swapped", "02_Capture.sha256.sig", "02_Capture.sha256.sig", "FAILED (changed)"}}) {
            const QString copy = CopyOfExport(folder, dir.path() + "/" + c.name);
            QFile::remove(copy + c.removed);
            if (QString(c.name) == "swapped")
                QFile::copy(still + ".sha256.sig", copy + c.removed);
            const QStringList lines = Verified(copy);
            QVERIFY2(lines.contains(copy + c.named + ": " + c.status), qPrintable(lines.join('\n')));
        }
        const QStringList other = Verified(folder, OtherKey());
        QVERIFY2(other.contains(folder + "02_Capture.sha256.sig: FAILED (another key)"), qPrintable(other.join('\n')));
    }

    // A still has its sums over the JPEG and their signature; the check finds it OK
    // by the still's name, and a changed byte of the picture is named.
    void stillFromTheEditorIsSigned()
    {
        CPlayerFixture fixture;
        auto frame = StartPaused(fixture, 16, 64);
        const QString still = SaveStill(fixture, frame->View());
        QVERIFY(!still.isEmpty());
        QCOMPARE(frame->View()->EditDialog()->SavedText(), "SAVED " + QFileInfo(still).fileName());
        QVERIFY(Read(still + ".sha256").endsWith("  " + QFileInfo(still).fileName().toUtf8() + "\n"));
        QCOMPARE(Verified(still), (QStringList{still + ": OK", still + ".sha256: OK"}));
        FlipByte(still, 300);
        QCOMPARE(Verified(still), (QStringList{still + ": FAILED (changed)", still + ".sha256: OK"}));
        QVERIFY(fixture.m_messages.isEmpty());
    }

    // A damaged key: the export and the still are written all the same, without a
    // signature; the panel's line, the note and the editor say so, naming the key.
    void damagedKeyLeavesOutputsUnsignedAndSaysWhy()
    {
        CPlayerFixture fixture;
        QVERIFY(UserKey());
        const CDamagedKey damaged;
        auto frame = StartPaused(fixture, 4, 200);
        CKVXPlayerView* view = frame->View();
        const QString folder = ExportThroughThePanel(fixture, view);
        const QString line = view->BackupDialog()->OutcomeLine()->Text();
        QVERIFY2(line.startsWith("Saved 02_Capture.avi, ") && line.contains(", NOT SIGNED: the signing key " + damaged.Path()
                                                                          + " is damaged"),
                 qPrintable(line));
        QVERIFY(Read(folder + "02_Capture.txt").contains("SIGNED BY    : nobody, not signed: the signing key "
                                                         + damaged.Path().toUtf8()));
        QStringList written = EXPORT_FILES.mid(0, 4);
        written.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), written);
        QVERIFY(Verified(folder).contains(folder + "02_Capture.sha256: NOT SIGNED"));
        QVERIFY(fixture.m_messages.isEmpty());

        const QString still = SaveStill(fixture, view);
        QVERIFY(QFileInfo::exists(still) && QFileInfo::exists(still + ".sha256"));
        QVERIFY(!QFileInfo::exists(still + ".sha256.sig"));
        QVERIFY2(view->EditDialog()->SavedText().contains(", NOT SIGNED: the signing key " + damaged.Path()),
                 qPrintable(view->EditDialog()->SavedText()));
        QCOMPARE(fixture.m_messages.size(), 1);
        QVERIFY2(fixture.m_messages[0].contains(QDir::toNativeSeparators(still) + " is saved but not signed: the signing key "
                                                + damaged.Path()),
                 qPrintable(fixture.m_messages[0]));
    }
};

KVX_REGISTER_TEST(TestPlayerSigned);
#include "tst_playersigned.moc"
