// Sizes of the screens, in pixels; each group is named after the screen that uses it.
.pragma library

// main layout
var MAIN_WIDGET_WIDTH = 978;
var MAIN_WIDGET_HEIGHT = 686;
var MAIN_TOP_HEIGHT = 126;
var MAIN_BOTTOM_HEIGHT = 23;
var MAIN_STATUSBAR_HEIGHT = 26;
var MAIN_FRAME_LINE = 1;
var MAIN_CORNER_SIZE = 6;
var BASE = 100;
var MID_FRAME_LEFT_WIDTH = 180;
var MID_FRAME_RIGHT_WIDTH = 280;
var MAIN_TASK_ANIMATION = 250;
var MAIN_PRODUCT_WIDTH = 300;
var MAIN_SEARCHRESULT_RIGHT = 284;
var MAIN_SEARCHRESULT_TOP = 72;

// main top
var MAIN_TOP_NAV_X = 10;
var MAIN_TOP_NAV_Y = 8;
var MAIN_TOP_NAV_WIDTH = 800;
var MAIN_TOP_NAV_HEIGHT = 79;
var MAIN_TOP_NAV_SPACING = 13;
var MAIN_TOP_TASK_TARGET_RIGHT = 60;
var MAIN_TOP_TASK_TARGET_Y = 92;

// main centre
var MAIN_CENTER_HEIGHT = MAIN_WIDGET_HEIGHT - MAIN_STATUSBAR_HEIGHT - MAIN_TOP_HEIGHT;
var MAIN_HOME_HEIGHT = 551;

// top bar buttons and search box
var TOPFRAME_BTN_WIDTH = 80;
var TOPFRAME_BTN_HEIGHT = 79;
var TOPFRAME_BTN_TEXT_HEIGHT = 20;
var TOPFRAME_BTN_BG_MOVE_SPEED = 300;
var TOPFRAME_WINBTN_WIDTH = 80;
var TOPFRAME_WINBTN_HEIGHT = 30;
var TOPFRAME_CTRLBTN_WIDTH = 26;
var TOPFRAME_CTRLBTN_HEIGHT = 22;
var TOPFRAME_SEARCHBOX_WIDTH = 236;
var TOPFRAME_SEARCHBOX_HEIGHT = 31;
var TOPFRAME_SEARCHBOX_TOP = 42;
var TOPFRAME_SEARCHBOX_RIGHT = 30;
var TOPFRAME_SEARCH_WIDTH = 200;
var TOPFRAME_SEARCH_WIDTH = 630;   // the later value holds
var SEARCH_UI_MANAGER_TEXT = BASE * 700 + 4;

// home page
var HOMELEFT_WIDTH_PERCENT = 1 / 3;
var HOME_BOTTOM_HEIGHT = 100;

// home bottom
var HOME_BOTTOM_SPACEBAR_WIDTH = 250;
var HOME_BOTTOM_SPACEBAR_BARHEIGHT = 10;
var HOME_BOTTOM_SPACEBAR_TEXTHEIGHT = 20;
var HOME_BOTTOM_BTN_WIDTH = 80;
var HOME_BOTTOM_BTN_HEIGHT = 30;
var HOME_BOTTOM_SPACING = 30;

// current device
var CURRENT_DEVICE_HEIGHT = 30;
var CURRENT_DEVICE_TEXT_WIDTH = 150;
var CURRENT_DEVICE_FONT_SIZE = 20;

// home right top
var HOME_RIGHT_TOP_HEIGHT = 150;
var HOME_RIGHT_TOP_MARGIN = 30;
var HOME_RIGHT_TOP_FONT = 16;

// connection panel
var CONNECT_CARD_WIDTH = 260;
var CONNECT_CARD_HEIGHT = 378;
var CONNECT_CARD_SPACING = 64;
var CONNECT_CARD_FRAME_HEIGHT = 310;
var CONNECT_ICON_SIZE = 114;
var CONNECT_FIELD_WIDTH = 206;
var CONNECT_FIELD_HEIGHT = 26;
var CONNECT_LIST_HEIGHT = 100;
var CONNECT_LIST_ROW = 30;

// feedback window
var MAIN_FEEDBACK_WIDTH = 500;
var MAIN_FEEDBACK_HEIGHT = 580;

// settings
var setting_bg_width = 570;
var setting_bg_height = 355;
var setting_bg_img_margin_top = 16;
var setting_bg_img_margin_right = 20;
var setting_top_height = 36;
var setting_bottom_height = 50;
var setting_TabBtn_width = 80;
var setting_TabBtn_height = 30;
var setting_system_forWardText_width = 90;
var setting_system_forWardText_height = 40;
var setting_system_checkBox_width = 80;

// pop-up frame
var customPopup_corner_width = 19;
var customPopup_corner_height = 19;
var customPopup_updown_width = 6;
var customPopup_updown_height = 19;
var customPopup_leftright_width = 19;
var customPopup_leftright_height = 6;
var customPopup_title_bg_height = 36;
// task list (under the top bar)
var TaskManger_HEADER_HEIGHT = 34;
var TaskManger_TOP = MAIN_TOP_HEIGHT - TaskManger_HEADER_HEIGHT;
var TaskManger_OPEN_HEIGHT = 120;
var TaskManger_TIP_WIDTH = 400;
var TaskManger_TILE_WIDTH = 90;
var TaskManger_TILE_HEIGHT = 100;
var TaskManger_TILE_CONTENT = 55;
var TaskManger_TILE_TOP = 5;
var TaskManger_PAGE_AREA = 39;
var TaskManger_PULLDOWN_WIDTH = 38;
var TaskManger_PULLDOWN_HEIGHT = 45;
var TaskManger_PULLDOWN_RIGHT = 16;
var TaskManger_TAB_WIDTH = 95;
var TaskManger_TAB_HEIGHT = 30;
var TaskManger_TAB_GAP = 30;
var TaskManger_TAB_TEXT_X = 25;
var TaskManger_BUTTON_GAP = 15;
var TaskManger_BUTTON_SPACING = 5;
