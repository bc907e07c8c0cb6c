/*
 * Keeps the current modal host in an atomic pointer and falls back to a headless host, built on
 * first use, while that pointer is null.
 */
#include "platform/modal_host.h"

#include <atomic>

#include "platform/headless_modal_host.h"

namespace platform {
namespace {

std::atomic<CModalHost*> g_host{nullptr};

}  // namespace

void SetModalHost(CModalHost* host) {
    g_host.store(host);
}

CModalHost& ModalHost() {
    static CHeadlessModalHost headless;
    CModalHost* host = g_host.load();
    return host != nullptr ? *host : headless;
}

}  // namespace platform
