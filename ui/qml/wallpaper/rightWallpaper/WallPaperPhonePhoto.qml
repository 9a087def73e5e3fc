// The camera album: the pictures of the phone's camera folder.
import QtQuick 2.15
import "../wallpaperMid"

WallPaperPicturePage {
    objectName: "wallPaperPhonePhoto"
    albumPage: true
}
