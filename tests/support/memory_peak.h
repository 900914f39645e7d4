#pragma once
// The most memory the process has held (VmHWM) since the mark, past what it held at the mark:
// the kernel's peak is set back to the present, after the allocator gave back what it held free,
// so the figure is what the work in between took, not what earlier work left.

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace tarnwick::testing {

class MemoryPeak {
public:
    MemoryPeak() {
        ::malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
        m_mark = status("VmRSS:");
    }
    qint64 growth() const { return status("VmHWM:") - m_mark; }

private:
    static qint64 status(const QByteArray& field) {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').first().toLongLong() * 1024;
        return -1;
    }
    qint64 m_mark = 0;
};

} // namespace tarnwick::testing
