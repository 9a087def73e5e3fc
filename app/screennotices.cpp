#include "app/screennotices.h"

#include <algorithm>

ScreenNotices::ScreenNotices(QObject *parent)
    : QObject(parent)
{
}

void ScreenNotices::attach(QObject *owner, Receiver receiver)
{
    if (m_handingOn == 0)
        m_receivers.erase(std::remove_if(m_receivers.begin(), m_receivers.end(),
                                         [](const Entry &entry) { return entry.owner.isNull(); }),
                          m_receivers.end());
    m_receivers.push_back({owner, std::move(receiver), m_holding});
}

void ScreenNotices::pass(Kind kind, bool error, int code, const QStringList &data)
{
    if (m_holding) {
        m_held.push_back({kind, error, code, data});
        return;
    }
    if (m_recording)
        m_record.push_back({kind, error, code, data});
    handOn({kind, error, code, data});
}

void ScreenNotices::handOn(const Held &notice)
{
    // Receivers attached while this notice is handed on hear the next one first.
    const size_t count = m_receivers.size();
    ++m_handingOn;
    for (size_t i = 0; i < count; ++i) {
        const Entry &entry = m_receivers[i];
        if (entry.owner)
            entry.receiver(notice.kind, notice.error, notice.code, notice.data);
    }
    --m_handingOn;
}

void ScreenNotices::startRecording()
{
    m_recording = true;
}

void ScreenNotices::hold()
{
    m_holding = true;
}

void ScreenNotices::release()
{
    m_holding = false;
    m_recording = false;
    const std::vector<Held> record = std::move(m_record);
    m_record.clear();
    const std::vector<Held> held = std::move(m_held);
    m_held.clear();
    // The late receivers as they are now (one attached while the record is replayed is not late),
    // each notice of the record to all of them before the next, as a signal would have.
    std::vector<size_t> late;
    for (size_t i = 0; i < m_receivers.size(); ++i) {
        if (m_receivers[i].late) {
            m_receivers[i].late = false;
            late.push_back(i);
        }
    }
    ++m_handingOn;
    for (const Held &notice : record)
        for (size_t i : late)
            if (m_receivers[i].owner)
                m_receivers[i].receiver(notice.kind, notice.error, notice.code, notice.data);
    --m_handingOn;
    for (const Held &notice : held)
        handOn(notice);
}
