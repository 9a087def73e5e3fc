// The picture library: the pictures of every other folder of the phone, and those imported from the PC.
import QtQuick 2.15

WallPaperPicturePage {
    objectName: "wallPaperAllImg"
    albumPage: false
}
