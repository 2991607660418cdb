// The standard static control ("Static"): texts, pictures, rectangles, frames, etched
// lines and owner-drawn statics. A static lets mouse clicks through to its parent
// (HTTRANSPARENT) unless it has SS_NOTIFY.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

constexpr const char* kStaticClass = "Static";

// Types (the low five bits of the style).
constexpr uint32_t kSsLeft = 0x00;
constexpr uint32_t kSsCenter = 0x01;
constexpr uint32_t kSsRight = 0x02;
constexpr uint32_t kSsIcon = 0x03;
constexpr uint32_t kSsBlackRect = 0x04;
constexpr uint32_t kSsGrayRect = 0x05;
constexpr uint32_t kSsWhiteRect = 0x06;
constexpr uint32_t kSsBlackFrame = 0x07;
constexpr uint32_t kSsGrayFrame = 0x08;
constexpr uint32_t kSsWhiteFrame = 0x09;
constexpr uint32_t kSsUserItem = 0x0A;
constexpr uint32_t kSsSimple = 0x0B;
constexpr uint32_t kSsLeftNoWordWrap = 0x0C;
constexpr uint32_t kSsOwnerDraw = 0x0D;
constexpr uint32_t kSsBitmap = 0x0E;
constexpr uint32_t kSsEnhMetaFile = 0x0F;
constexpr uint32_t kSsEtchedHorz = 0x10;
constexpr uint32_t kSsEtchedVert = 0x11;
constexpr uint32_t kSsEtchedFrame = 0x12;
constexpr uint32_t kSsTypeMask = 0x1F;
// Style bits.
constexpr uint32_t kSsNoPrefix = 0x0080;
constexpr uint32_t kSsNotify = 0x0100;
constexpr uint32_t kSsCenterImage = 0x0200;
constexpr uint32_t kSsRightJust = 0x0400;
constexpr uint32_t kSsRealSizeImage = 0x0800;
constexpr uint32_t kSsSunken = 0x1000;
constexpr uint32_t kSsEndEllipsis = 0x4000;
constexpr uint32_t kSsPathEllipsis = 0x8000;
constexpr uint32_t kSsWordEllipsis = 0xC000;
constexpr uint32_t kSsEllipsisMask = 0xC000;

// Messages. STM_SETIMAGE and STM_GETIMAGE take the image kind (IMAGE_BITMAP, IMAGE_ICON,
// IMAGE_ENHMETAFILE) in wParam.
constexpr uint32_t kStmSetIcon = 0x0170;
constexpr uint32_t kStmGetIcon = 0x0171;
constexpr uint32_t kStmSetImage = 0x0172;
constexpr uint32_t kStmGetImage = 0x0173;
constexpr uint32_t kImageEnhMetaFile = 3;

// Notifications (SS_NOTIFY).
constexpr uint16_t kStnClicked = 0;
constexpr uint16_t kStnDblClk = 1;
constexpr uint16_t kStnEnable = 2;
constexpr uint16_t kStnDisable = 3;

}  // namespace plat
