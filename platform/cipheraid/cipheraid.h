// The crypt service: a run-time loaded library ("CIPHERAID.dll" through os::LoadLibrary) with one
// C entry that enciphers or deciphers a byte buffer, length-preserving, under an 8-byte key.
//
// Operations: 'e' enciphers, 'd' deciphers what 'e' made, 'o' deciphers with the older
// algorithm. The older algorithm is its own inverse, so 'o' applied to a plain image also makes
// an image in the older form. Input and output may be the same buffer.
#pragma once

#include <cstdint>

// The request record. In memory only: the addresses are native pointers.
struct HlCryptRequest {
    char operation;           // 'e', 'd' or 'o'
    char key[8];              // the password padded with 0 bytes (no terminator at 8 characters)
    char unused[3];
    const unsigned char* input;
    unsigned char* output;    // room for as many bytes as the input has
    int32_t length;           // number of input bytes
};

// The entry names callers look up.
#define HL_CRYPT_LIBRARY "CIPHERAID.dll"
#define HL_CRYPT_ENTRY "HL_Encryption_Service"
#define HL_CRYPT_ENTRY_OLD "_HL_ENCRYPTION_SERVICE"

typedef int (*HlCryptEntry)(HlCryptRequest* request);

extern "C" {
// 0 on success; nonzero for a missing request or buffer, a negative length or an unknown operation.
int HL_Encryption_Service(HlCryptRequest* request);
// The same service under the name the older callers use.
int _HL_ENCRYPTION_SERVICE(HlCryptRequest* request);
}
