/*
 * Orders two version texts and returns -1, 0 or 1. Each text is cut into runs of digits or
 * letters, and the runs are compared in pairs until one pair differs or both texts end. Thus
 * "1.10" is above "1.9", "1.0" equals "1", and "1.0rc1" is below "1.0".
 */
#include "versioncompare.h"

namespace Calvix
{
namespace
{
bool isSeparator(QChar c)
{
    return c == u'.' || c == u'-' || c == u'_' || c == u'+' || c == u' ' || c == u'~';
}

// Walks one version text segment by segment.
class Segments
{
public:
    explicit Segments(QStringView text)
        : m_text(text.trimmed())
    {
        // "v1.2" is read as "1.2", while a word such as "vista" keeps its first letter.
        if (m_text.size() > 1 && (m_text.front() == u'v' || m_text.front() == u'V') && m_text.at(1).isDigit()) {
            m_text = m_text.mid(1);
        }
    }

    // The next run of digits or of letters; empty at the end.
    QStringView next()
    {
        while (m_pos < m_text.size() && (isSeparator(m_text.at(m_pos)) || !m_text.at(m_pos).isLetterOrNumber())) {
            ++m_pos;
        }
        const qsizetype start = m_pos;
        if (m_pos < m_text.size()) {
            const bool digits = m_text.at(m_pos).isDigit();
            // A change between digits and letters ends a run even without a separator: "2b3" gives
            // "2", "b", "3".
            while (m_pos < m_text.size() && m_text.at(m_pos).isLetterOrNumber() && m_text.at(m_pos).isDigit() == digits) {
                ++m_pos;
            }
        }
        return m_text.mid(start, m_pos - start);
    }

private:
    // A view that owns nothing: the text passed in must outlive this object.
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Compares digit runs of any length as numbers, without overflow.
int compareNumbers(QStringView a, QStringView b)
{
    // One digit is left, so "000" becomes "0" and not an empty text.
    while (a.size() > 1 && a.front() == u'0') {
        a = a.mid(1);
    }
    while (b.size() > 1 && b.front() == u'0') {
        b = b.mid(1);
    }
    // Without leading zeros the longer run is the larger number, and runs of equal length order
    // like text.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

bool isZero(QStringView segment)
{
    return !segment.isEmpty() && segment.front().isDigit() && compareNumbers(segment, u"0") == 0;
}

// A segment against the end of the other text: zero is nothing, a number is more, letters less.
int againstEnd(QStringView segment)
{
    if (isZero(segment)) {
        return 0;
    }
    // So "1.1" is above "1" and "1b" below it. The segment must not be empty, as its first
    // character is read.
    return segment.front().isDigit() ? 1 : -1;
}
} // namespace

int compareVersions(QStringView a, QStringView b)
{
    Segments left(a);
    Segments right(b);
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) {
        // Handled apart because the loop would rank "beta" below an empty text, as letters against
        // the end; here an empty text is the lowest.
        return a.trimmed().isEmpty() == b.trimmed().isEmpty() ? 0 : (a.trimmed().isEmpty() ? -1 : 1);
    }
    for (;;) {
        const QStringView x = left.next();
        const QStringView y = right.next();
        if (x.isEmpty() && y.isEmpty()) {
            return 0;
        }
        int order = 0;
        if (y.isEmpty()) {
            order = againstEnd(x);
        } else if (x.isEmpty()) {
            // The sign is turned because it is the right text that goes on.
            order = -againstEnd(y);
        } else if (x.front().isDigit() != y.front().isDigit()) {
            order = x.front().isDigit() ? 1 : -1;
        } else if (x.front().isDigit()) {
            order = compareNumbers(x, y);
        } else {
            order = x.compare(y, Qt::CaseInsensitive);
        }
        if (order != 0) {
            // Text comparison may return any positive or negative number, so the result is reduced
            // to its sign.
            return order < 0 ? -1 : 1;
        }
    }
}

} // namespace Calvix
