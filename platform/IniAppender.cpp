#include "platform/IniAppender.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsSingleLine(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

// Whether a header line reads back as the section name it was written for.
bool ReadsAsHeader(std::string_view line, std::string_view name) {
  const IniLineShape shape = ClassifyIniLine(line);
  return shape.kind == IniLineKind::kHeader && IsSingleLine(line) &&
         IniNamesMatch(line.substr(shape.nameBegin, shape.nameLen), name);
}

// Whether a key line reads back as the key name it was written for.
bool ReadsAsKey(std::string_view line, std::string_view name) {
  const IniLineShape shape = ClassifyIniLine(line);
  return shape.kind == IniLineKind::kKey && IsSingleLine(line) &&
         IniNamesMatch(line.substr(shape.nameBegin, shape.nameLen), name);
}

}  // namespace

IniDocument& IniAppender::Document() {
  if (!doc_) {
    // Every line so far reads back as it was written: the document read from the text is the
    // one the writes would have built.
    doc_ = IniDocument::Parse(text_);
    text_.clear();
    text_.shrink_to_fit();
    sections_.clear();
    lastKeys_.clear();
  }
  return *doc_;
}

void IniAppender::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (doc_) {
    doc_->SetValue(section, key, value);
    return;
  }
  const std::string_view sectionName = TrimIniBlanks(section);
  const std::string_view keyName = TrimIniBlanks(key);
  std::string line(keyName);
  line.push_back('=');
  line.append(value);
  if (sections_.count(sectionName) == 0) {
    // A new section goes at the end of the file.
    const size_t headerAt = text_.size();
    text_.push_back('[');
    text_.append(sectionName);
    text_.push_back(']');
    const bool bHeader = ReadsAsHeader(std::string_view(text_).substr(headerAt), sectionName);
    text_.append(kLineEnd);
    text_.append(line);
    text_.append(kLineEnd);
    if (!bHeader || !ReadsAsKey(line, keyName)) {
      Document();  // what follows must see what a re-read of this text sees
      return;
    }
    sections_.emplace(sectionName);
    last_.assign(sectionName);
    lastKeys_.clear();
    lastKeys_.emplace(keyName);
    blanksAfter_ = 0;
    return;
  }
  if (!IniNamesMatch(sectionName, last_) || lastKeys_.count(keyName) != 0) {
    Document().SetValue(section, key, value);
    return;
  }
  // A new key of the last section goes after its last key, before the blank lines.
  line.append(kLineEnd);
  text_.insert(text_.size() - blanksAfter_ * kLineEnd.size(), line);
  line.resize(line.size() - kLineEnd.size());
  if (!ReadsAsKey(line, keyName)) {
    Document();
    return;
  }
  lastKeys_.emplace(keyName);
}

void IniAppender::AppendLineEnd() {
  if (doc_) {
    doc_->AppendLineEnd();
    return;
  }
  // Every line here ends in a line end: an empty line is added, in the last section if any.
  text_.append(kLineEnd);
  if (!sections_.empty()) ++blanksAfter_;
}

std::string IniAppender::Bytes() const { return doc_ ? doc_->Serialize() : text_; }

}  // namespace platform
