// One message of a conversation with several recipients: a balloon of the wider kind whose sent
// mark reads a status of "0" or "-1" as delivered.
import QtQuick 2.15

MessageListItem {
    multiStyle: true
}
