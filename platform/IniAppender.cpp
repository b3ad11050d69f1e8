#include "platform/IniAppender.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsSingleLine(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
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
    lastKeyLines_.clear();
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
  const bool bLast = !sections_.empty() && IniNamesMatch(sectionName, last_);
  const bool bNew = !bLast && sections_.count(sectionName) == 0;
  if (!bNew && (!bLast || HasKey(keyName))) {
    Document().SetValue(section, key, value);
    return;
  }
  bool bReadsBack = true;
  if (bNew) {
    // A new section goes at the end of the file.
    const size_t at = text_.size();
    text_.push_back('[');
    text_.append(sectionName);
    text_.push_back(']');
    bReadsBack = ReadsAsHeader(std::string_view(text_).substr(at), sectionName);
    text_.append(kLineEnd);
    blanksAfter_ = 0;
  }
  // A key goes after the last key of its section (the last one), before the blank lines.
  text_.resize(text_.size() - blanksAfter_ * kLineEnd.size());
  const size_t at = text_.size();
  text_.append(keyName);
  text_.push_back('=');
  text_.append(value);
  bReadsBack = bReadsBack && ReadsAsKey(std::string_view(text_).substr(at), keyName);
  for (size_t i = 0; i <= blanksAfter_; ++i) text_.append(kLineEnd);
  if (!bReadsBack) {
    Document();  // what follows must see what a re-read of this text sees
    return;
  }
  if (bNew) {
    sections_.emplace(sectionName);
    last_.assign(sectionName);
    lastKeyLines_.clear();
    NameSet().swap(lastKeys_);  // a clear would wipe all the buckets of a long section
  }
  AddKey(at, keyName.size());
}

bool IniAppender::HasKey(std::string_view name) const {
  if (lastKeyLines_.size() > kFewKeys) return lastKeys_.count(name) != 0;
  return std::any_of(lastKeyLines_.begin(), lastKeyLines_.end(), [&](size_t at) {
    return IniNamesMatch(std::string_view(text_).substr(at, name.size()), name) &&
           text_[at + name.size()] == '=';
  });
}

void IniAppender::AddKey(size_t at, size_t len) {
  lastKeyLines_.push_back(at);
  if (lastKeyLines_.size() < kFewKeys) return;
  // Past a few keys a scan per write would make a long section quadratic.
  if (lastKeyLines_.size() == kFewKeys) {
    for (size_t line : lastKeyLines_) lastKeys_.emplace(KeyAt(line));
  } else {
    lastKeys_.emplace(std::string_view(text_).substr(at, len));
  }
}

std::string_view IniAppender::KeyAt(size_t at) const {
  const std::string_view line = std::string_view(text_).substr(at);
  return line.substr(0, line.find('='));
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
