#include "engine/checksums/md5.h"

#include <openssl/evp.h>

#include <new>

CMd5::CMd5() : m_context(EVP_MD_CTX_new()) {
    if (m_context == nullptr || EVP_DigestInit_ex(m_context, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context);
        throw std::bad_alloc();
    }
}

CMd5::~CMd5() {
    EVP_MD_CTX_free(m_context);
}

void CMd5::Update(const void* data, std::size_t size) {
    EVP_DigestUpdate(m_context, data, size);
}

CMd5::Digest CMd5::Final() {
    Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_context, digest.data(), &size);
    EVP_DigestInit_ex(m_context, EVP_md5(), nullptr);
    return digest;
}

CMd5::Digest CMd5::Of(const void* data, std::size_t size) {
    CMd5 md5;
    md5.Update(data, size);
    return md5.Final();
}
