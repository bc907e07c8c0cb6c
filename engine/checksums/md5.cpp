/*
 * Feeds data to libcrypto's MD5 in parts, through a context that each object owns from constructor
 * to destructor.
 */
#include "engine/checksums/md5.h"

// The digest's own calls, which set nothing up (as CSha256's).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

CMd5::CMd5() : m_context(new MD5_CTX) {
    MD5_Init(m_context);
}

CMd5::~CMd5() {
    delete m_context;
}

void CMd5::Update(const void* data, std::size_t size) {
    MD5_Update(m_context, data, size);
}

CMd5::Digest CMd5::Final() {
    Digest digest{};
    MD5_Final(digest.data(), m_context);
    // A finished context cannot take more data, so the next digest needs a fresh start.
    MD5_Init(m_context);
    return digest;
}

CMd5::Digest CMd5::Of(const void* data, std::size_t size) {
    CMd5 md5;
    md5.Update(data, size);
    return md5.Final();
}
