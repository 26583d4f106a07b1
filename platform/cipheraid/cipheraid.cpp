// The crypt service: a ChaCha20 key stream, keyed by SHA-256 over an algorithm label and the
// request's 8-byte key, XORed over the input. Operations 'e' and 'd' use the current label, 'o'
// the older one; XOR makes each its own inverse, and output is as long as input.
//
// The file formats that use this service have no room for a nonce or a check value, so one key
// always gives the same key stream and a wrong key is only noticed by the caller's own header.
#include "platform/cipheraid/cipheraid.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>

namespace {

const char kCurrentLabel[] = "cipheraid stream v2";
const char kOlderLabel[] = "cipheraid stream v1";

bool S_DeriveKey(const char* label, const char key[8], unsigned char out[32]) {
    unsigned char material[64];
    size_t labelLength = strlen(label);
    memcpy(material, label, labelLength);
    memcpy(material + labelLength, key, 8);
    bool ok = SHA256(material, labelLength + 8, out) != nullptr;
    OPENSSL_cleanse(material, sizeof material);
    return ok;
}

bool S_Stream(const char* label, const char key[8], const unsigned char* input, unsigned char* output, int length) {
    unsigned char streamKey[32];
    unsigned char iv[16] = {};
    if (!S_DeriveKey(label, key, streamKey)) return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    bool ok = context && EVP_EncryptInit_ex(context, EVP_chacha20(), nullptr, streamKey, iv) == 1;
    int written = 0;
    if (ok && length > 0) ok = EVP_EncryptUpdate(context, output, &written, input, length) == 1 && written == length;
    EVP_CIPHER_CTX_free(context);
    OPENSSL_cleanse(streamKey, sizeof streamKey);
    return ok;
}

int S_Serve(HlCryptRequest* request) {
    if (!request || request->length < 0) return 1;
    if (request->length > 0 && (!request->input || !request->output)) return 1;
    switch (request->operation) {
    case 'e':
    case 'd':
        return S_Stream(kCurrentLabel, request->key, request->input, request->output, request->length) ? 0 : 2;
    case 'o':
        return S_Stream(kOlderLabel, request->key, request->input, request->output, request->length) ? 0 : 2;
    default:
        return 3;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int HL_Encryption_Service(HlCryptRequest* request) {
    return S_Serve(request);
}

extern "C" __attribute__((visibility("default"))) int _HL_ENCRYPTION_SERVICE(HlCryptRequest* request) {
    return S_Serve(request);
}
