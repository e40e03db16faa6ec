#include "core/localization/reading_room_in_house_texts.h"

namespace shelvora {

const ReadingRoomInHouseTexts& readingRoomInHouseTextsArabic() {
    static constexpr ReadingRoomInHouseTexts kTexts{
        .lendingTitle = "الإعارة الداخلية",
        .memberLookup = "البحث عن عضو",
        .itemLookup = "البحث عن مادة",
        .search = "بحث",
        .noCheckedInMember = "لا يوجد عضو مسجّل الحضور يطابق هذا البحث.",
        .memberCheckedIn = "تم تسجيل حضور العضو.",
        .close = "إغلاق",
        .allocationOptional = "تخصيص مكان اختياري لهذا الزائر.",
        .allocateSpace = "تخصيص مكان",
        .clearQueue = "مسح قائمة الانتظار",
        .assignItem = "إسناد المادة",
        .cover = "الغلاف",
        .accession = "رقم التزويد",
        .shelfLocation = "عرض موقع الرف",
        .status = "الحالة",
        .ready = "جاهز",
        .actions = "الإجراءات",
        .deleteEntry = "حذف",
        .assignedItems = "المواد المُسندة",
        .noAssignedItems = "لا توجد مواد داخلية مُسندة حاليًا.",
        .receiveItem = "استلام المادة",
        .itemsAssigned = "تم إسناد المواد الداخلية.",
        .itemReturned = "تمت إعادة المادة الداخلية.",
        .alreadyInQueue = "هذه المادة موجودة في قائمة الانتظار بالفعل.",
        .member = "العضو",
        .memberId = "رقم العضو",
        .item = "المادة",
        .accessionNo = "رقم التزويد",
        .selectItem = "اختيار مادة",
        .barcodeRfid = "الباركود / RFID",
        .issuedTo = "مُسندة إلى",
        .assigned = "مُسندة",
        .available = "متاحة",
    };
    return kTexts;
}

}  // namespace shelvora
