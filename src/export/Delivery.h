#pragma once
// Handing a finished movie to the user and to other programs: the captions,
// the percent encoding and the Instagram hand-over link, and a safe copy of
// the movie file. QtCore only, so it can be tested without a display.
#include <QDateTime>
#include <QString>

namespace delivery {

// Shown with the finished movie (or alone when the export failed).
inline constexpr const char *kShareCaption = "Video created with Quorrel.";
// Handed to Instagram together with the saved copy.
inline constexpr const char *kInstagramCaption = "Created with Velsmire";

// The string's UTF-8 bytes with every byte outside the unreserved URL
// characters (A-Z a-z 0-9 - . _ ~) written as %XX with upper-case hex digits.
// That covers both the bytes no URL may hold and the reserved characters
// "!*'();:@&=+$,/?%#[]", so the result is safe as one query value.
QString encodeToPercentEscapeString(const QString &text);

// "instagram://library?AssetPath=<asset>&InstagramCaption=<caption>", both
// values percent-encoded as above.
QString instagramHandOverUrl(const QString &assetUrl,
                             const QString &caption = QString::fromUtf8(kInstagramCaption));

// Whether the desktop names a default handler for URLs of this scheme
// (`xdg-mime query default x-scheme-handler/<scheme>` prints one). False when
// xdg-mime is missing, fails or does not answer within two seconds.
bool hasUrlSchemeHandler(const QString &scheme);

// A file name for a copy of the movie made at `when`, such as
// "Quorrel 2026-12-17 14.05.09.mp4" (no characters file managers dislike).
QString copyFileName(const QDateTime &when);

// `folder`/`name`, or with " 2", " 3"... before the extension when that file
// already exists, so an automatic copy never overwrites anything.
QString uniquePathInFolder(const QString &folder, const QString &name);

// Copies `source` to `target` through a temporary file in the target's folder
// that replaces `target` only once it is complete: an interrupted or failed
// copy leaves no half-written movie behind. Copying a file onto itself is
// refused. On failure returns false and says why in `error`.
bool copyMovie(const QString &source, const QString &target, QString *error);

}  // namespace delivery
