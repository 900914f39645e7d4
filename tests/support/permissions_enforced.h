#pragma once
// Lets a test that runs as root meet file permissions as an angler's account does: while an
// instance lives, the thread's effective capabilities lack the two that bypass read and search
// checks, so a folder made unreadable with chmod really cannot be listed. Without root it does
// nothing, as nothing is needed.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick {

class PermissionsEnforced {
public:
    PermissionsEnforced() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~PermissionsEnforced() {
        if (!m_lowered) return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace tarnwick
