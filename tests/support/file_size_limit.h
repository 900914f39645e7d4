#pragma once
// A cap on the size of any file this process writes (RLIMIT_FSIZE), for a photo too large to
// copy: a write past it fails with EFBIG instead of raising the signal that would end the test.
// The previous limit and signal handling come back with lift() or when it goes.

#include <csignal>
#include <sys/resource.h>

namespace tarnwick {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }
    void lift() {
        if (m_lifted) return;
        m_lifted = true;
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_previousHandler);
    }

private:
    struct rlimit m_previous {};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_set = false;
    bool m_lifted = false;
};

} // namespace tarnwick
