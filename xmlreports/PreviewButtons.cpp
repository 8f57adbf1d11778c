/*
 * Gives the preview toolbar's button pictures as one image, built by Qt from the XPM rows kept in
 * kPreviewButtons.
 */
#include "xmlreports/ReportImages.h"

namespace xmlreports {

namespace {

// The preview's buttons, 16 × 16 each, left to right in the order of
// PreviewButtonImage; the background (every tile's bottom-left pixel) is the
// transparent colour.
const char *const kPreviewButtons[] = {
    "384 16 13 1",
    ". c #FF00FF",
    "k c #000000",
    "g c #808080",
    "l c #C0C0C0",
    "w c #FFFFFF",
    "b c #000080",
    "B c #0000FF",
    "y c #FFFF00",
    "o c #808000",
    "r c #FF0000",
    "R c #800000",
    "G c #008000",
    "c c #008080",
    "................................................................................................................................................................................................................................................................................................................................................................................................",
    "....kkkkkkkk.....................kkkkkkkkkkkkkk..kkkkkkkkkk........kkkkkkkkkk.......................................kkkkkkkk......kkkkkkkkkkkk....kkkkkkkkkkkk....................................kkkkkkkkkkkk...kkkk.............................................kkkkkkkkkk......kkkkkkkkkk.....kkkkkkkkkk..........................................................................RRRRRR.....",
    "....kwwwwwwk.....................kbbkwwwwwwkbbk..kwwwwwwwwk........kwwwwwwwwk.......................kkkkk...........kwwwwwwk......kwwwwwwwwwwk....kwwwwwwwwwwk..kkkkkkkkkkkkkkkk.kkkkkkkkkkkkkk...kwwwwwwwwwwk...kyyk.................kkkk..........kkkkk.........kwwwwwwwwk......kwwwwwwwwk.....kwwwwwwwwk.........................................................................RRrrrrRR....",
    "....kwwwwwwk.....kkkkkk..........kbbkwwwwkwkbbk..kwwwwwwwwk........kwwwwwwwwk....kkkkkkkkkkkkkk....kkccckk..........kwwwwwwk......kwwwwwwwwwwk....kwwwwwwwwwwk..kwwwwwwkkwwwwwwk.kcccccccccccck...kwBwBwBwBBwk...kyyk...............kkkkkkkk.......kkwwwkk........kwwwwwwwwk......kwwwwwwwwk.....kwwwwwwwwk........kk......................................................kk......RrrrrrrrrR...",
    "....kwwwwwwk.....kkkkkkkkkkkkk...kbbkwwwwkwkbbk..kwggggggwk........kwggggggwk....kkwwwwwwwwwwkk...kkccccckk.........kwggggwk......kwwwwwwwwwwk....kwkwwwwwwwwk..kwwwwwwkkwwwwwwk.kcccccccccccck...kwwwwwwwwwwk...kkkk...............kkkkkkkk......kkwwkwwkk.......kwggggggwk......kwggggggwk.....kwggggggwk........kk.....k..............k............k..............k.....kk.....RrrrrrrrrrrR..",
    "....kwwwwwwk.....kyyyyyyyyyyyk...kbbkwwwwwwkbbk..kwwwwwwwwk........kwwwwwwwwk....kwkwwwwwwwwkwk...kccccccck.........kwwwwwwk......kwBwwwwwwBwk....kkkwwwwwwwwk..kwggggwkkwggggwk.kcccccccccccck...kwBwwwwwwBwk....g.................kkkkkkkk......kwwwkwwwk.......kwwwwwwwwk......kwwwwwwwwk.....kwwwwwwwwk...ky...kk....kk.............kk............kk.............kk....kk....RRrrwrrrrwrrRR.",
    ".kkkkkkkkkkkkkk..kyyyyyyyyyyyk...kbbkkkkkkkkbbk..kwggggggwk.G......kwggggggwk....kwwkkwwwwkkwwk...kccccccck.........kwggggwk......kBwwwwwwwwBk....kwkwwwkwwkwk..kwwwwwwkkwwwwwwk.kcccccccccccck...kwwwwwwwwwwk....g....kkkkkkkk.....kkkkkkkk..k...kwkkkkkwk.......kwggggggwk......kwggggggwk.....kwggggggwk..kyk...kk...kkk............kkk............kkk............kkk...kk....RrrrwwrrwwrrrR.",
    ".kllllllllllllk..kyyyyyyyyyyyk...kbbbbbbbbbbbbk..kwwwwwwwwk..GG....kwwwwwwwwk....kwwwwkwwkwwwwk...kccccccck.........kwwwwwwk......BBBBBBBBBBBB....kwkwwkwkkwkk..kwggggwkkwggggwk.kcccccccccccck...kwBwwwwwwBwk....g....kwwwwwwk.....kkkkkkkk.kk...kwwwkwwwk.......kwwwwwwwwk......kwwwwwwwwk.....kwwwwwwwwk.kyk....kk..kkkk...........kkkk............kkkk...........kkkk..kk....RrrrrwwwwrrrrR.",
    ".kllllllllllGlk..kykkkkkkkkkkkkk.kbbbbbbbbbbbbk..kwggggGGGGGGGGG...kwggggggwk....kwwwwwkkwwwwwk...kkccccckk.........kwggggwk......BBBBBBBBBBBB....kwkwkwwkkwwk..kwwwwwwkkwwwwwwk.kcccccccccccck...kwwwwwwwwwwk....gggggkwwwwwwk.....kkkkkkkkk.k...kkwwkwwkk.......kwggggggwk......kwggggrrwk..rr.kwggggggwkkyk.....kk.kkkkk..........kkkkk............kkkkk..........kkkkk.kk....RrrrrrwwrrrrrR.",
    ".kllllllllllllk..kyyoooooooook...kbbkkkkkkkkbbk..kwwwwwGGGGGGGGG...RRRRRRRRRR....kwwwwwkkwwwwwk....kkccckkk.........kwwwwwwk......kBwwwwwwwwBk....kwkwwkwkkwkk..kwggggwkkwggggwk.kcccccccccccck...kwBwwwwwwBwk....g....kwwwwwwk.....kyyyyyyykk.....kkwwwkkk.......kwwwwwwwGGwGG...kwwwwwwrrk.rr..kwwwwwwwwkyk......kk..kkkk...........kkkk............kkkk...........kkkk..kk....RrrrrwwwwrrrrR.",
    ".kllkkkkkkkkllk..kyooooooooooo...kbbkllllllkbbk..kwggggggwk..GG....RrrrrrrrrR....kwwwwwwwwwwwwk.....kkkkk.kk........kwggggwk......kwBwwwwwwBwk....kwkwwwkwwkwk..kwwwwwwkkwwwwwwk.kcccccccccccck...kwwwwwwwwwwk....g....kkkkkkkk.....kyyyyyyyk.......kkkkk.kk......kwggggggGGwGG...kwggggggrrrr...kwggggggkyk.......kk...kkk............kkk............kkk............kkk...kk....RRrrwwrrwwrrRR.",
    ".kllkwwwwwwkllk..kyooooooooooo...kbbkllllllkbbk..kwwwwwwwwk.G......RrrrrrrrrR....kwwwwwwwwwwwwk............kk.......kwwwwwwk......kwwwwwwwwwwk....kwkwwwwwwwwk..kwggggwkkwggggwk.kcccccccccccck...kwBwwwwwwBwk....g....kkkkkkkk.....kyyyyyyyk..............kk.....kwwwwwwwwwwww...kwwwwwwwwrr....kwwwwwwkyk........kk....kk.............kk............kk.............kk....kk.....RrrrrrrrrrrR..",
    ".kkkkwwwwwwkkkk..kooooooooooooo..kbbkllllllkbbk..kwggggggwk........RrrrrrrrrR....kkkkkkkkkkkkkk.............kk......kwggggwk......kwwwwwwwwwwk....kwwwwwwwwwwk..kwwwwwwkkwwwwwwk.kkkkkkkkkkkkkk...kwBwBwBwBwwk....g....kwwwwwwk.....kyyyyyyyk...............kk....kwggggggGGwGG...kwggggggrrrr...kwggggkykk........kk.....k..............k............k..............k.....kk......RrrrrrrrrR...",
    "....kwwwwwwk.....kooooooooooooo..kbbkllllllkbbk..kwwwwwwwwk........RRRRRRRRRR................................kk.....kwwwwwwk......kwwwwwwwwwwk....kwwwwwwwwwwk..kkkkkkkkkkkkkkkk.......kk.........kwwwwwwwwwwk....gggggkwwwwwwk.....kyyyyyyyk................kk...kwwwwwwwGGwGG...kwwwwwwrrk.rr..kwwwwkykwk........kk......................................................kk.......RRrrrrRR....",
    "....kkkkkkkk.....................kkkkkkkkkkkkkk..kkkkkkkkkk........kkkkkkkkkk.................................k.....kkkkkkkk......kkkkkkkkkkkk....kkkkkkkkkkkk.......................kkkkkk.......kkkkkkkkkkkk.........kwwwwwwk.....kkkkkkkkk.................k...kkkkkkkkkk......kkkkkkrrkk..rr.kkkkkkkkkk..........................................................................RRRRRR.....",
    ".......................................................................................................................................................................................................................kkkkkkkk................................................................................................................................................................."
};

} // namespace

// Builds a new QImage from the whole strip on every call, so each call parses the rows again; the
// strip is not cut into separate tiles here.
QImage PreviewButtonsStrip()
{
    // The array goes straight to QImage's XPM constructor, so the header row, the colour rows and
    // the pixel rows must stay in XPM order; if the rows cannot be parsed, Qt gives a null image.
    return QImage(kPreviewButtons);
}

} // namespace xmlreports
