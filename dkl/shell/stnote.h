// Sticky notes: a short private text per user attached to a document or a window module, kept in
// a record file (one record of 582 bytes per note, key = user id + object key), shown in a note
// window and marked in the annotated window's title.
#pragma once

#include <string>

enum {
    STNOTE_USER_LEN = 20,
    STNOTE_OBJECT_LEN = 34,
    STNOTE_KEY_LEN = 54,
    STNOTE_DATE_LEN = 8,
    STNOTE_TIME_LEN = 8,
    STNOTE_TEXT_LEN = 512,
    STNOTE_RECORD_LEN = 582,
};

// Kept by each note window in its client slot.
struct StickyNoteKey {
    char userId[STNOTE_USER_LEN + 1];
    char objectKey[STNOTE_OBJECT_LEN + 1];
    int32_t modified;
};

struct StickyNoteData {
    char date[STNOTE_DATE_LEN + 1];
    char time[STNOTE_TIME_LEN + 1];
    char text[STNOTE_TEXT_LEN + 1];
};

// 1 when StickyNoteOn of [DESKTOP] in the user's INI file begins with 'Y' or 'y'.
int STNOTE_AreStickyNotesActive();
// 1 when the note file holds a note of the signed-on user for the window's object key.
int STNOTE_DoesStickyNoteExist(void* window);
// Opens the note of the window that has the focus (menu id 7001); the argument is not used.
void* STNOTE_LoadInit(void* window);
// Adds and removes the note mark of the window's title ("  <See Note>", or " & Note" inside an
// existing "  <See ...>" part).
void STNOTE_IndicateStickyNote(void* window);
void STNOTE_UnIndicateStickyNote(void* window);

// The file layer, for the note window and for tests.
int S_NoteFilePath(std::string& path);
void S_MakeNoteKey(void* window, StickyNoteKey* key);
int S_ReadNote(const StickyNoteKey* key, StickyNoteData* data);
int S_WriteNote(const StickyNoteKey* key, const StickyNoteData* data, int deleteFlag);
// Builds the 54-byte key buffer and the 582-byte record; splits a record back.
void S_NoteRecord(const StickyNoteKey* key, const StickyNoteData* data, char* keyBuffer, char* record);
void S_ParseNoteRecord(const char* keyBuffer, const char* record, StickyNoteKey* key, StickyNoteData* data);
// The title with the mark added or removed (the text rules of the two calls above).
std::string S_MarkedTitle(const std::string& title);
std::string S_UnmarkedTitle(const std::string& title);
