// Text scanning for the OBJ and MTL readers: a file read in large blocks and
// scanned in memory, with the token, line and number rules both readers share.
//
// White space is a blank, a tab, a line feed, and a carriage return directly
// before a line feed; any other byte (NUL, a lone CR, ...) is an ordinary
// character. Tokens and lines may be of any length: nothing is truncated and
// nothing overruns. A failed number scan consumes only the white space before
// the item and leaves its target unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes read per block; tests lower it to exercise block boundaries.
extern size_t moxScanBlockSize;

// One open file and its block buffer. Owns the descriptor: it is closed when
// the scanner is dropped, on every path.
struct MoxScanner {
    int fd = -1;
    std::string path;                // as shown in messages
    const char* read_failure = "";   // one-line format, with %s for path, printed when reading fails
    std::vector<char> buffer;        // holds [pos, end) of the file; grows only for items longer than a block
    size_t pos = 0;
    size_t end = 0;
    bool eof = false;                // no bytes are left to read after end
    uint32_t line = 1;               // line number of the byte at pos

    MoxScanner() = default;
    MoxScanner(const MoxScanner&) = delete;
    MoxScanner& operator=(const MoxScanner&) = delete;
    ~MoxScanner();
};

// Opens path for reading; false when it cannot be opened or is a directory.
bool moxScanOpen(MoxScanner* scanner, const char* path, const char* read_failure);
// Back to the start of the file, line 1. Reading failures print and throw.
void moxScanRewind(MoxScanner* scanner);

// Reads the next token into token; false when the file ends before one starts.
bool moxScanToken(MoxScanner* scanner, std::string* token);
// Discards the rest of the line, its line end included.
void moxScanSkipLine(MoxScanner* scanner);
// The rest of the line without its line end (LF, or CR LF), cut at a NUL byte.
void moxScanLine(MoxScanner* scanner, std::string* line);
// A name from the rest of the line: its second word, or its only word, or "".
void moxScanName(MoxScanner* scanner, std::string* name);

// Number scans: 1 when a value was assigned, 0 when the next item is not a
// number (it stays unread), -1 when the file ends before an item.
int moxScanFloat(MoxScanner* scanner, float* value);    // as scanf's "%f"
int moxScanInt(MoxScanner* scanner, int64_t* value);    // as scanf's "%d", saturating far beyond 32 bits
bool moxScanChar(MoxScanner* scanner, char c);          // consumes the next byte if it is c; no white space skipped

// In-memory parsers over [p, end): the position after the number, or p when
// no number starts at p.
const char* moxParseFloat(const char* p, const char* end, float* value);
const char* moxParseInt(const char* p, const char* end, int64_t* value);
