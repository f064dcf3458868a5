/*
 * Ties each icon to the character code of its glyph and declares the functions that draw it. The
 * value is turned straight into a single QChar, so it has to fit in 16 bits, and it is also part
 * of the key under which drawn pictures are cached. Both paint() and make() mirror an icon only
 * when the direction is right-to-left and isDirectional() agrees.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// Icons of the bundled Material Icons font, by role.
enum class Icon : char16_t {
    // One of the four icons that isDirectional() lists, with arrowForward, chevronLeft and
    // chevronRight. A new icon that must turn round in a right-to-left layout has to be added
    // there as well; arrowRightAlt is not listed and points the same way in both.
    arrowBack = 0xe5c4,
    arrowForward = 0xe5c8,
    autoAwesome = 0xe65f,
    // The word list's parts of speech and grammar rows.
    arrowRightAlt = 0xe941,
    autorenew = 0xe863,
    bookmarkBorder = 0xe867,
    favorite = 0xe87d,
    formatQuote = 0xe244,
    group = 0xe7ef,
    link = 0xe157,
    panTool = 0xe925,
    person = 0xe7fd,
    trendingUp = 0xe8e5,
    check = 0xe5ca,
    checkCircle = 0xe86c,
    chevronLeft = 0xe5cb,
    chevronRight = 0xe5cc,
    close = 0xe5cd,
    cloudDone = 0xe2bf,
    cloudDownload = 0xe2c0,
    cloudOff = 0xe2c1,
    darkMode = 0xe51c,
    emojiEvents = 0xea23,
    error = 0xe000,
    errorOutline = 0xe001,
    help = 0xe887,
    helpOutline = 0xe8fd,
    home = 0xe88a,
    hourglass = 0xe88b,
    info = 0xe88e,
    language = 0xe894,
    layers = 0xe53b,
    lightMode = 0xe518,
    menu = 0xe5d2,
    mic = 0xe029,
    micOff = 0xe02b,
    refresh = 0xe5d5,
    school = 0xe80c,
    search = 0xe8b6,
    settings = 0xe8b8,
    spellcheck = 0xe8ce,
    style = 0xe41d,
    sync = 0xe627,
    accountTree = 0xe97a,
    add = 0xe145,
    addCircleOutline = 0xe148,
    balance = 0xeaf6,
    bolt = 0xea0b,
    description = 0xe873,
    expandMore = 0xe5cf,
    mail = 0xe158,
    openInNew = 0xe89e,
    personOff = 0xe510,
    shield = 0xe9e0,
    support = 0xef73,
    translate = 0xe8e2,
    volumeUp = 0xe050,
    warning = 0xe002,
    wifiOff = 0xe648,
    arrowUpward = 0xe5d8,
    gpsFixed = 0xe55c,
    // The same value as support: the two compare equal, share their cached pictures and cannot
    // both be cases of one switch.
    lifebuoy = 0xef73,
    listAlt = 0xe0ee,
    locationOn = 0xe55f,
    lock = 0xe897,
    lockOutline = 0xe899,
    menuBook = 0xea19,
    playArrow = 0xe037,
    replay = 0xe042,
    schedule = 0xe8b5,
    timeline = 0xe922,
    touchApp = 0xe913,
    vpnKey = 0xe0da,
    visibility = 0xe8f4,
    visibilityOff = 0xe8f5,
    flightTakeoff = 0xe905,
    event = 0xe878,
    whatshot = 0xe80e,
    workOutline = 0xe943,
    favoriteBorder = 0xe87e,
    flag = 0xe153,
    forum = 0xe0bf,
    lightbulb = 0xe0f0,
    psychology = 0xea4a,
    publicGlobe = 0xe80b,
    showChart = 0xe6e1,
    smartphone = 0xe32c,
    sportsEsports = 0xea28,
    star = 0xe838,
    stop = 0xe047,
    repeat = 0xe040,
    bookmark = 0xe866,
    headset = 0xe310,
    pause = 0xe034,
};

namespace Icons {

// Arrows and chevrons point the other way in a right-to-left layout.
[[nodiscard]] bool isDirectional(Icon icon);
// Draws the icon centred in box at the box's height, mirrored when asked and directional.
void paint(QPainter &painter, Icon icon, const QRectF &box, const QColor &color,
           Qt::LayoutDirection direction = Qt::LeftToRight);
// A QIcon for buttons and actions.
[[nodiscard]] QIcon make(Icon icon, const QColor &color, int size,
                         Qt::LayoutDirection direction = Qt::LeftToRight);

}  // namespace Icons
