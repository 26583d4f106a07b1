// The attachments transaction context and its 88-character message header, shared by the
// data-access library and by the programs that answer it: field widths, packing a context into
// a message, reading a message's header back into a context, and the day token that proves a
// request comes from the signed-on user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The transaction context: the header fields as terminated texts, each one wider than on the
// wire, then three fields that never travel.
struct AnnexQryTransaction {
    char program[9];
    char userId[9];
    char totalLength[9];
    char token[21];          // 20 characters; terminated here for safety, never on the wire
    char functionCode[3];
    char field1[9];
    char fileSize[13];
    char blockSize[7];
    char continuation[3];
    char field3[10];
    char blockMarker[2];
    char returnCode[5];
    char path[257];
    char application[16];
    int32_t replyData;       // the function code expects file data or lenient return codes back
};

namespace annexwire {

inline constexpr size_t kHeaderSize = 88;
inline constexpr size_t kMaxBlock = 16384;

// Offsets and widths of the header fields.
struct FieldPos {
    size_t offset;
    size_t width;
};
inline constexpr FieldPos kProgram{0, 8};
inline constexpr FieldPos kUserId{8, 8};
inline constexpr FieldPos kTotalLength{16, 8};
inline constexpr FieldPos kToken{24, 20};
inline constexpr FieldPos kFunctionCode{44, 2};
inline constexpr FieldPos kField1{46, 8};
inline constexpr FieldPos kFileSize{54, 12};
inline constexpr FieldPos kBlockSize{66, 6};
inline constexpr FieldPos kContinuation{72, 2};
inline constexpr FieldPos kField3{74, 9};
inline constexpr FieldPos kBlockMarker{83, 1};
inline constexpr FieldPos kReturnCode{84, 4};

// The whole message: the header packed from the context (every field blank-filled, copied
// left-aligned and cut to its width), followed by the data. The caller sets the total length.
std::string Pack(const AnnexQryTransaction& tran, std::string_view data);

// Copies the header fields of a message of at least 88 bytes into the context. False, with
// the context untouched, for a shorter message.
bool Unpack(std::string_view message, AnnexQryTransaction& tran);

// One header field of a message as it stands (blanks included); empty when the message is short.
std::string_view Field(std::string_view message, FieldPos pos);

// A header field read as a number: only digits, optionally blank-padded on the right; false
// for anything else (an empty field included).
bool FieldNumber(std::string_view field, uint64_t* value);

// Copies text into a context field of `size` bytes: at most size - 1 characters, terminated.
void SetText(char* field, size_t size, std::string_view text);

// The 20-character day token of a user: the first 20 characters of the lower-case hex digest
// of HMAC-SHA-256 keyed by the password over the user id, "|" and the date as "YYYYMMDD".
std::string DayToken(std::string_view password, std::string_view userId, std::string_view yyyymmdd);

// Today's local date as "YYYYMMDD".
std::string LocalDate();

}  // namespace annexwire
