#include "app/InstanceMessages.h"

#include <QStringDecoder>
#include <algorithm>
#include <utility>

namespace instance {

QByteArray okReply() {
  return QByteArrayLiteral("ok\n");
}

QByteArray songRequest(const QString &absolutePath) {
  return absolutePath.toUtf8() + '\n';
}

RequestReader::State RequestReader::refuse(const QString &why) {
  buffer_.clear();
  buffer_.squeeze();
  refusal_ = why;
  return state_ = State::Refused;
}

RequestReader::State RequestReader::feed(const QByteArray &piece) {
  if (state_ != State::Waiting) return state_;
  // Only the part up to the first newline matters, and only as much of it as
  // a request may hold.
  const qsizetype end = piece.indexOf('\n');
  const qsizetype taken = end < 0 ? piece.size() : end;
  if (buffer_.size() + taken >= kMaxRequest)
    return refuse(QStringLiteral("the request is longer than %1 bytes").arg(kMaxRequest));
  buffer_.append(piece.constData(), taken);
  if (end < 0) return state_;

  const QByteArray line = std::exchange(buffer_, QByteArray());
  if (line.contains('\0')) return refuse(QStringLiteral("the path holds a zero byte"));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString path = utf8(line);
  if (utf8.hasError()) return refuse(QStringLiteral("the path is not UTF-8"));
  if (!path.isEmpty() && !path.startsWith('/')) return refuse(QStringLiteral("the path is not absolute"));
  song_ = path;
  return state_ = State::Song;
}

qsizetype ReplyReader::wanted() const {
  // Complete at the first newline or once as long as the reply we wait for.
  if (reply_.contains('\n')) return 0;
  return std::max<qsizetype>(0, okReply().size() - reply_.size());
}

void ReplyReader::feed(const QByteArray &piece) {
  reply_ += piece.left(wanted());
  // Nothing after a newline belongs to the reply.
  const qsizetype end = reply_.indexOf('\n');
  if (end >= 0) reply_.truncate(end + 1);
}

}  // namespace instance
