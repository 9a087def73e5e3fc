// The messages of a conversation with several recipients: rows further apart, bold day titles,
// deletions without asking first.
import QtQuick 2.15

MessageList {
    multiStyle: true
}
