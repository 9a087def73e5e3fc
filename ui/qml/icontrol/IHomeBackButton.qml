// The home page's 80 by 30 picture button.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

ISettingUiBtn {
    width: 80
    height: 30
    txtColor: "white"
    img_n: Txt.img_home_btn_n
    img_h: Txt.img_home_btn_h
    img_p: Txt.img_home_btn_p
}
