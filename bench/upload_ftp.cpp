// Uploads one 256 MiB file to a local pyftpdlib server with the upload's own
// client, its whole progress display bound (status bar panels painted, the
// program's own tray icon shown with its hint and balloons, pending events
// processed), and with `curl -T`, alternating, in one run; then the same over
// explicit FTP over TLS (an "ftpes://" host, the server's self-signed certificate
// trusted by its fingerprint in a settings file) against `curl --ssl-reqd -T` to
// the same TLS server: vsftpd with ssl_enable (it needs root). pyftpdlib's TLS
// handler cannot serve curl, which starts the data connection's handshake before
// the server has taken STOR. Then the same over SSH file transfer (an "sftp://"
// host, logged in with a key, the host key trusted by its fingerprint) against
// `curl -T sftp://...` to the same OpenSSH sshd (it needs root too). Prints the throughput of
// each (median and best of the rounds), the time spent in the progress display and
// whether the tray icon was really shown: run it offscreen and on a display with a
// tray host (bench/upload_ftp_tray.sh does both).
//
//   bench_upload_ftp [rounds] [MiB]
#include "app/tray.h"
#include "db/query.h"
#include "ftp/sftpclient.h"
#include "ftp/tlstrust.h"
#include "ftp/upload.h"
#include "jobdb/datamodule.h"
#include "platform/inifile.h"
#include "support/ftpservers.h"
#include "support/sshserver.h"
#include "widgets/statusbar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace bkp;

namespace {

// Counts the balloons the upload asks for, on their way to the program's tray.
class CountingTray : public TrayPort {
public:
    explicit CountingTray(TrayPort &tray) : m_tray(tray) {}
    QString hint() const override { return m_tray.hint(); }
    void setHint(const QString &hint) override {
        ++hints;
        m_tray.setHint(hint);
    }
    void showBalloon(const QString &title, const QString &text, BalloonKind kind, int ms) override {
        ++balloons;
        m_tray.showBalloon(title, text, kind, ms);
    }
    int hints = 0;
    int balloons = 0;

private:
    TrayPort &m_tray;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double mibPerSecond(qint64 bytes, qint64 ns) {
    return double(bytes) / (1024.0 * 1024.0) / (double(ns) / 1e9);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const qint64 size = qint64(argc > 2 ? std::max(1, atoi(argv[2])) : 256) * 1024 * 1024;

    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/bench"));
    const QString file = work.filePath(QStringLiteral("backup.rar"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + i / 4093);
        for (qint64 written = 0; written < size; written += block.size())
            f.write(block.constData(), qMin<qint64>(block.size(), size - written));
    }

    // The TLS server's certificate, for 127.0.0.1, made here by openssl.
    const QString pem = work.filePath(QStringLiteral("server.pem"));
    const QString key = work.filePath(QStringLiteral("server.key"));
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), pem,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            std::fprintf(stderr, "openssl failed\n");
            return 1;
        }
    }
    const QString settings = work.filePath(QStringLiteral("bench.Ini"));
    platform::IniFile(settings).writeString(
        QStringLiteral("FTP"), QLatin1String(ftp::TlsFingerprintsKey),
        ftp::FingerprintOf(QSslCertificate::fromPath(pem).value(0)));
    ftp::setTlsSettingsFile(settings);

    // sshd, with every login in a folder of its own, and its keys in the settings.
    const QString sftpRoot = work.filePath(QStringLiteral("sftproot"));
    QDir().mkpath(sftpRoot + QStringLiteral("/bench"));
    test::SshServerProcess sshd;
    if (test::SshServerProcess::canRun()) {
        if (!sshd.start(sftpRoot)) {
            std::fprintf(stderr, "sshd did not start: %s\n", qPrintable(sshd.error()));
            return 1;
        }
        platform::IniFile ini(settings);
        ini.writeString(QStringLiteral("FTP"), QLatin1String(ftp::SshFingerprintsKey),
                        sshd.fingerprint());
        ini.writeString(QStringLiteral("FTP"), QLatin1String(ftp::SshKeyFileKey), sshd.clientKey());
    }

    auto startServer = [&](QProcess &server, const QStringList &options) {
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral(BKP_SOURCE_DIR "/tests/ftp/pyftpd.py"), root,
                                 QStringLiteral("bench"), QStringLiteral("bench")} +
                         options);
        if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000))
            return 0;
        return server.readLine().trimmed().toInt();
    };
    QProcess server;
    const int port = startServer(server, {});
    if (port <= 0) {
        std::fprintf(stderr, "pyftpdlib did not start\n");
        return 1;
    }
    // vsftpd serves anonymous users a folder of its own user below a root it
    // cannot write.
    const QString tlsRoot = work.filePath(QStringLiteral("tlsroot"));
    QDir().mkpath(tlsRoot + QStringLiteral("/bench"));
    test::FtpServerProcess tlsServer;
    const passwd *ftpUser = ::getpwnam("ftp");
    if (test::canRunVsftpd() && ftpUser) {
        ::chmod(QFile::encodeName(tlsRoot).constData(), 0555);
        if (::chown(QFile::encodeName(tlsRoot + QStringLiteral("/bench")).constData(),
                    ftpUser->pw_uid, ftpUser->pw_gid) != 0 ||
            !tlsServer.startVsftpd(tlsRoot, pem, key)) {
            std::fprintf(stderr, "vsftpd did not start: %s\n", qPrintable(tlsServer.error()));
            return 1;
        }
    }

    // The main window's status bar, shown, with the program's four panels.
    QMainWindow window;
    auto *bar = new widgets::PanelStatusBar({250, 180, 180, 300});
    window.setStatusBar(bar);
    window.resize(1000, 200);
    window.show();
    app::QtTrayIcon icon;
    icon.setIcon(app::programIcon());
    icon.setHint(QStringLiteral("BKPZelto"));
    icon.show();
    // The tray host takes the icon in a moment.
    if (icon.available())
        QTest::qWait(1000);
    const bool shown = icon.available() && icon.visible();
    std::printf("drove: the upload's client and progress display, status bar shown on %s, the "
                "program's tray icon (QtTrayIcon) %s\n",
                qPrintable(QGuiApplication::platformName()),
                shown ? "shown in the desktop's notification area"
                      : "not shown (no notification area here)");
    CountingTray tray(icon);
    jobdb::TDM dm;
    db::Query jobs;
    ftp::FtpUpload upload(dm, jobs, bar, &tray, nullptr);
    // BENCH_REPAINT_MS=0 paints the bar on every event, for comparison.
    if (qEnvironmentVariableIsSet("BENCH_REPAINT_MS"))
        upload.setRepaintInterval(qEnvironmentVariableIntValue("BENCH_REPAINT_MS"));
    qint64 events = 0;
    auto progress = upload.client().onWork;
    qint64 displayNs = 0;
    upload.client().onWork = [&](qint64 n) {
        ++events;
        QElapsedTimer d;
        d.start();
        progress(n);
        displayNs += d.nsecsElapsed();
    };
    ftp::FtpClient &client = upload.client();
    client.setUsername(QStringLiteral("bench"));
    client.setPassword(QStringLiteral("bench"));
    client.setPassive(true);

    // One run of `rounds`: the client to `host`, then curl with `curlArgs` to `url`.
    auto run = [&](const char *what, const QString &served, const QString &host, const QString &url,
                   const QStringList &curlArgs) {
        client.setHost(host);
        std::vector<double> ours, curl;
        for (int i = 0; i < rounds; ++i) {
            QFile::remove(served + QStringLiteral("/bench/ours.tmp"));
            QFile::remove(served + QStringLiteral("/bench/curl.tmp"));
            events = 0;
            displayNs = 0;
            tray.hints = tray.balloons = 0;
            QElapsedTimer t;
            t.start();
            try {
                client.connectToServer();
                client.changeDir(QStringLiteral("bench"));
                client.put(file, QStringLiteral("ours.tmp"));
                client.disconnect();
            } catch (const ftp::FtpError &e) {
                std::fprintf(stderr, "upload failed: %s\n", qPrintable(e.message()));
                return false;
            }
            ours.push_back(mibPerSecond(size, t.nsecsElapsed()));
            if (QFileInfo(served + QStringLiteral("/bench/ours.tmp")).size() != size) {
                std::fprintf(stderr, "server got a different size\n");
                return false;
            }

            QProcess c;
            t.start();
            c.start(QStringLiteral("curl"),
                    QStringList{QStringLiteral("-s"), QStringLiteral("-S")} + curlArgs +
                        QStringList{QStringLiteral("-T"), file, url});
            c.waitForFinished(-1);
            if (c.exitCode() != 0) {
                std::fprintf(stderr, "curl failed: %s\n", c.readAllStandardError().constData());
                return false;
            }
            curl.push_back(mibPerSecond(size, t.nsecsElapsed()));
            if (QFileInfo(served + QStringLiteral("/bench/curl.tmp")).size() != size) {
                std::fprintf(stderr, "server got a different size from curl\n");
                return false;
            }
            std::printf("%s round %d: client %.0f MiB/s (%lld work events, %d hints and %d "
                        "balloons asked for, %.0f ms in the progress display), curl %.0f MiB/s\n",
                        what, i + 1, ours.back(), events, tray.hints, tray.balloons,
                        displayNs / 1e6, curl.back());
        }
        std::printf("%s upload of %lld MiB, %d rounds: client median %.0f MiB/s best %.0f; "
                    "curl median %.0f MiB/s best %.0f\n",
                    what, size / (1024 * 1024), rounds, median(ours),
                    *std::max_element(ours.begin(), ours.end()), median(curl),
                    *std::max_element(curl.begin(), curl.end()));
        return true;
    };
    bool ok = run("plain FTP, pyftpdlib (curl -T)", root, QStringLiteral("127.0.0.1:%1").arg(port),
                  QStringLiteral("ftp://bench:bench@127.0.0.1:%1/bench/curl.tmp").arg(port), {});
    if (tlsServer.port() <= 0) {
        std::printf("FTP over TLS: not run, vsftpd needs root and its ftp user\n");
    } else {
        client.setUsername(QStringLiteral("anonymous"));
        ok = ok && run("FTP over TLS, vsftpd (curl --ssl-reqd -T)", tlsRoot,
                       QStringLiteral("ftpes://") + tlsServer.host(),
                       QStringLiteral("ftp://anonymous:x@%1/bench/curl.tmp").arg(tlsServer.host()),
                       {QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"), pem});
    }
    if (sshd.port() <= 0) {
        std::printf("SFTP: not run, sshd needs root\n");
    } else {
        client.setUsername(QStringLiteral("root"));
        client.setPassword(QString());
        // curl checks the host key by the same fingerprint, without "SHA256:".
        ok = ok && run("SFTP, OpenSSH sshd (curl -T sftp://)", sftpRoot,
                       QStringLiteral("sftp://127.0.0.1:%1").arg(sshd.port()),
                       QStringLiteral("sftp://127.0.0.1:%1/~/bench/curl.tmp").arg(sshd.port()),
                       {QStringLiteral("-u"), QStringLiteral("root:"), QStringLiteral("--key"),
                        sshd.clientKey(), QStringLiteral("--pubkey"),
                        sshd.clientKey() + QStringLiteral(".pub"),
                        QStringLiteral("--hostpubsha256"), sshd.fingerprint().mid(7)});
    }
    server.terminate();
    server.waitForFinished(5000);
    return ok ? 0 : 1;
}
