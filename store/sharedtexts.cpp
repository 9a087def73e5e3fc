/*
 * Answers numbers from -1 to 8190 out of a table of ready texts, built whole on the first call; a
 * number outside it gets a new text each time.
 */
#include "store/sharedtexts.h"

namespace {

class NumberTexts
{
public:
    NumberTexts()
    {
        for (int i = 0; i < count; ++i)
            m_texts[i] = QString::number(i + low);
    }
    QString operator()(int value) const
    {
        const int at = value - low;
        return at >= 0 && at < count ? m_texts[at] : QString::number(value);
    }

private:
    static constexpr int low = -1;
    static constexpr int count = 8192;
    QString m_texts[count];
};

} // namespace

QString sharedNumberText(int value)
{
    static const NumberTexts texts;
    return texts(value);
}
