#pragma once

#include "bidloader/consignees/ConsigneeWorkbooks.h"

// The consignee workbooks on disk: the file named in the save and open dialogs, the messages after
// a save and after an import with refused rows. The program gives these to the consignee window.
class ConsigneeWorkbookFiles : public ConsigneeWorkbooks {
public:
    // Nothing is asked when the lot has no consignees. The name picked gets the extension ".xlsx"
    // (in place of its own, or added); only then is an existing file of that name asked about, once.
    bool saveToWorkbook(QWidget* window, const CargoWorkbookLot& lot) override;
    // The consignees the workbook's rows name are added in row order; the rows refused go to the
    // error workbook beside it, whose path is told.
    void loadFromWorkbook(QWidget* window, const CargoWorkbookLot& lot) override;
};
