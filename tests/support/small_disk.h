#pragma once
// A small disk for one test: a tmpfs of limited size mounted over a folder, to meet a full or a
// read-only disk for real. Mounting needs root (CI runs as root); where it cannot be mounted,
// mounted() is false and the test skips that case.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tarnwick {

class SmallDisk {
public:
    SmallDisk(const QString& at, const char* options) : m_path(QFile::encodeName(at)) {
        QDir().mkpath(at);
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_path.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    bool makeReadOnly() {
        return ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes a filler until the disk refuses more.
    void fill() {
        const int fd = ::open((m_path + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
        const QByteArray block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {}
        if (fd >= 0) ::close(fd);
    }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

} // namespace tarnwick
