// The kinds of lines in a DRC text, and the walk over its head: the lines
// before the string table's entries. Shared by the merge and the extraction
// of the untranslated dictionary, so that both read a DRC text alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "lintomar/LineBlocks.h"
#include "platform/byte_search.h"
#include "platform/dbcs.h"
#include "platform/text_file.h"

// First seven characters exactly "#define".
bool IsDefineLine(std::string_view line);
// Empty, or nothing but tabs and spaces.
bool IsBlankLine(std::string_view line);
// "END" in any letter case at the start of the line.
bool IsEndLine(std::string_view line);
// Whether the line holds "*/", the end of a block comment.
bool HoldsCommentEnd(std::string_view line);
// "STRINGTABLE" in any letter case after tabs and spaces, whatever follows.
bool IsStringTableLine(std::string_view line);

// How a line opens a comment: its first characters after tabs and spaces
// are "/*" or "//". A "/*" comment stays open unless the rest of the line
// after the "/*" holds "*/".
enum TCommentStart : uint8_t { csNone, csClosed, csOpen };
TCommentStart CommentStart(std::string_view line);

// Kinds of body lines, after the two header lines.
enum TBodyKind : uint8_t {
  bkComment,  // a comment line, or a line inside a block comment: copied as it is
  bkEnd,      // "END" line: copied as it is
  bkBlank,    // only tabs and spaces: dropped
  bkEntry,    // any other line: an entry, looked up by its identifier
};

// Tells body lines apart, one after another, carrying an open block comment
// from line to line. Used on the thread that made it.
class TDrcBody {
 public:
  explicit TDrcBody(bool in_comment = false) : in_comment_(in_comment), leads_(&rtl::LeadBytes()) {}
  // The kind of the next body line; for an entry, identifier is set to its
  // identifier (a view into line).
  TBodyKind Classify(std::string_view line, std::string_view& identifier);
  // Whether the lines read so far end inside a block comment.
  bool InComment() const { return in_comment_; }

 private:
  bool in_comment_;
  const rtl::LeadByteTable* leads_;  // of the thread that classifies
};

// Reads the head of a DRC text: define lines, blank lines and comments
// (a block comment with all the lines it spans), then the two header lines,
// the second read without an end test (at the end it is empty). Calls
// copy(line) for each line, in order; the line is valid only during the
// call. Stops after the second header line or at the end of the input.
// Runs of define and blank lines that end in "\r\n", as the reader has
// them read ahead, go to copy_lines(lines, count) instead: count whole
// lines with their line ends, bytes that copy would have written.
// Returns whether the head opens a string table: false when the input ends
// before the header lines, or when neither of them is a STRINGTABLE line
// (a line such as LANGUAGE may come before it).
template <class Copy, class CopyLines>
bool ReadDrcHead(rtl::LineReader& input, Copy copy, CopyLines copy_lines) {
  // The run of define and blank lines at the start of what is read ahead;
  // false when there is none.
  auto copy_run = [&] {
    const std::string_view ahead = input.PeekLines();
    if (ahead.empty()) return false;
    size_t run = 0;
    long count = 0;
    for (;;) {
      const char* nl = rtl::FindByte(ahead.data() + run, '\n', ahead.size() - run);
      if (nl == nullptr) break;
      const size_t end = static_cast<size_t>(nl - ahead.data());
      if (end == run || ahead[end - 1] != '\r') break;
      const std::string_view line = ahead.substr(run, end - 1 - run);
      if (!IsDefineLine(line) && !IsBlankLine(line)) break;
      run = end + 1;
      ++count;
    }
    if (run == 0) return false;
    copy_lines(ahead.substr(0, run), count);
    input.Skip(run);
    input.Release(ahead.substr(0, run));
    return true;
  };
  for (;;) {
    while (copy_run()) {
    }
    if (input.Eof()) return false;
    std::string_view line = input.ReadLineView();
    copy(line);
    if (IsDefineLine(line) || IsBlankLine(line)) continue;
    const TCommentStart comment = CommentStart(line);
    if (comment == csClosed) continue;
    if (comment == csOpen) {
      while (!input.Eof()) {
        line = input.ReadLineView();
        copy(line);
        if (HoldsCommentEnd(line)) break;
      }
      continue;
    }
    const bool table = IsStringTableLine(line);
    line = input.ReadLineView();
    copy(line);
    return table || IsStringTableLine(line);
  }
}

// The same with each line of a run given to copy, without its line end.
template <class Copy>
bool ReadDrcHead(rtl::LineReader& input, Copy copy) {
  return ReadDrcHead(input, copy, [&](std::string_view lines, long) {
    ForEachLine(lines, [&](std::string_view line) { copy(line); });
  });
}

// Works on the body of a DRC text (what follows its head) in blocks of whole
// lines, as ForEachLineBlock does: work(block, body, result) on a worker
// thread, with body telling the block's lines apart; finish(result) in the
// order of the blocks. Each block is first worked on as if no block comment
// were open at its start; the rare block that follows one ending inside a
// comment is worked on again, by the thread that finishes it, first.
template <class Result, class Work, class Finish>
void ForEachBodyBlock(rtl::LineReader& input, const TBlockSettings& settings, Work work, Finish finish) {
  struct Block {
    Result result;
    std::string_view text;  // the block, alive until it is finished
    bool starts_in_comment = false;
    bool ends_in_comment = false;
    void Clear() { result.Clear(); }
  };
  auto run = [&](std::string_view text, bool in_comment, Block& out) {
    out.text = text;
    out.starts_in_comment = in_comment;
    TDrcBody body(in_comment);
    work(text, body, out.result);
    out.ends_in_comment = body.InComment();
  };
  bool in_comment = false;
  Block again;
  ForEachLineBlock<Block>(
      input, settings, [&](std::string_view text, Block& out) { run(text, false, out); },
      [&](const Block& done) {
        const Block* block = &done;
        if (done.starts_in_comment != in_comment) {
          again.Clear();
          run(done.text, in_comment, again);
          block = &again;
        }
        finish(block->result);
        in_comment = block->ends_in_comment;
      });
}
