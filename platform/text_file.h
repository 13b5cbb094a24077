// Text files read and written one line at a time, as byte strings of the
// ANSI code page. "\r\n" or "\n" ends a line read; a lone "\r" is an
// ordinary byte; a Ctrl+Z at the end of the file ends its text (see
// text_end.h), one elsewhere is an ordinary byte; a last line without a line
// end is read like the others.
// Every line written ends with "\r\n". Nothing is re-encoded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace rtl {

class LineReader {
 public:
  virtual ~LineReader() = default;
  // True when no byte is left to read. Tested before a read.
  virtual bool Eof() = 0;
  // Reads the next line without its line end into line (its storage is
  // reused). A read at the end yields an empty line.
  virtual void ReadLine(std::string& line) = 0;
  // The same read without a copy: the line's bytes, valid until the next
  // read or Eof() test.
  virtual std::string_view ReadLineView() = 0;
  // Reads whole lines, with their line ends, into block (its storage is
  // reused): at least one line and about size bytes, fewer only at the end.
  // The lines are those ReadLine would give, one after another. False, and
  // block empty, when no byte is left.
  virtual bool ReadLines(std::string& block, size_t size) = 0;
  // The same lines read into storage, which keeps its size from read to read
  // so that its bytes are not cleared for every block: the lines are the
  // first bytes of storage, as many as the returned view holds (empty when
  // no byte is left). A reader over a mapped file gives them where they lie
  // instead, and storage is not touched.
  virtual std::string_view ReadBlock(std::string& storage, size_t size) {
    if (!ReadLines(storage, size)) return std::string_view();
    return storage;
  }
  // The whole lines (with their line ends) that are read ahead, without
  // reading them: the next lines that ReadLineView would give, at least one
  // unless none is left or the reader reads no lines ahead (then empty).
  // Skip(n) then reads n of their bytes, whole lines, as read. For readers
  // that copy runs of lines as they are.
  virtual std::string_view PeekLines() { return std::string_view(); }
  virtual void Skip(size_t n) { (void)n; }
  // The caller is done with done, a view this reader gave, and with every
  // byte read before it: a reader over a mapped file lets the system drop
  // them from memory. Views given after done stay valid.
  virtual void Release(std::string_view done) { (void)done; }
  // The mapping the lines lie in, for a reader over a mapped file (else
  // nullptr): views into it stay valid while the mapping lives, and after a
  // call of Keep, Release no longer drops bytes.
  virtual std::shared_ptr<MappedFile> Keep() { return nullptr; }
  virtual const std::string& Name() const = 0;
  // Releases the file; reports nothing for a reader. Standard input stays open.
  virtual void Close() = 0;
};

class LineWriter {
 public:
  virtual ~LineWriter() = default;
  // Writes text followed by "\r\n".
  virtual void WriteLine(std::string_view text) = 0;
  // Writes text with no line end.
  virtual void Write(std::string_view text) = 0;
  // Pushes buffered bytes to the file; throws when that fails.
  virtual void Flush() = 0;
  // Flushes and closes; throws when a write or the close failed. Standard
  // output is flushed, not closed.
  virtual void Close() = 0;
  virtual const std::string& Name() const = 0;
};

// Buffered reader and writer over a File. Reading goes in large blocks and a
// line is handed out where it lies in the block; memory grows only with the
// longest line. A file that File::Map maps is read from its mapping instead,
// without a copy; then views stay valid until the reader is destroyed.
std::unique_ptr<LineReader> MakeLineReader(std::unique_ptr<File> file);
// A reader of mapping's bytes from offset on, with file's name (file is
// closed by Close).
std::unique_ptr<LineReader> MakeMappedLineReader(std::unique_ptr<File> file, std::shared_ptr<MappedFile> mapping,
                                                 size_t offset);
std::unique_ptr<LineWriter> MakeLineWriter(std::unique_ptr<File> file);

std::unique_ptr<LineReader> OpenTextRead(const std::string& path);
std::unique_ptr<LineWriter> CreateTextWrite(const std::string& path);

// The process's one reader of standard input and one writer of standard
// output, shared by everything that uses them so that the order of the bytes
// holds. The writers convert their text for a console or terminal that shows
// other characters than the ANSI code page's (platform/terminal.h); to a
// file or a pipe they write the bytes as they are.
LineReader& StdInReader();
LineWriter& StdOutWriter();
// The one writer of standard error: for what must not mix into standard
// output (warnings, and statistics while the output is standard output).
LineWriter& StdErrWriter();

// In-memory doubles for unit tests.
class StringLineReader : public LineReader {
 public:
  explicit StringLineReader(std::string content, std::string name = "memory");
  bool Eof() override;
  void ReadLine(std::string& line) override;
  std::string_view ReadLineView() override;
  bool ReadLines(std::string& block, size_t size) override;
  std::string_view ReadBlock(std::string& storage, size_t size) override;
  std::string_view PeekLines() override;
  void Skip(size_t n) override;
  const std::string& Name() const override { return name_; }
  void Close() override {}

 private:
  std::unique_ptr<LineReader> inner_;
  std::string name_;
};

class StringLineWriter : public LineWriter {
 public:
  explicit StringLineWriter(std::string name = "memory") : name_(std::move(name)) {}
  void WriteLine(std::string_view text) override;
  void Write(std::string_view text) override { content_.append(text); }
  void Flush() override {}
  void Close() override {}
  const std::string& Name() const override { return name_; }
  const std::string& Content() const { return content_; }

 private:
  std::string content_;
  std::string name_;
};

// A File over a fixed text, and one that collects what is written; doubles.
// A mappable one maps its text, as a regular file does.
std::unique_ptr<File> MakeMemoryFile(std::string content, std::string name = "memory", bool mappable = false);

}  // namespace rtl
