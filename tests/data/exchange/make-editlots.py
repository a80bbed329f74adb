#!/usr/bin/env python3
"""Writes editlots.json: the stored lots the fake exchange answers "odpGetDBEditLot" with.

Every row of a stored lot has (150 - 6) / 2 = 72 answer rows for the full template of
templates.json; field n carries the value of column n - 1 and the code of column n. Well-formed lots:
900101 (a lot of session 1234 with two positions) and 910137 (an address-deal lot of session 1235
with one position, its base good chosen, for a client of the broker with a branch), 910138 (the firm's
own address-deal lot, its client and branch Null), 900110 (the firm's own address-deal lot of its
branch 7) and 910164 of the archived session 1180. Malformed ones: 900901 no rows, 900902 a field number
beyond the template, 900903 a row one field short.

Every other lot the views list (views.json) is stored as "viewedLots" says: one answer row per field of
"row", where an entry naming "from" takes the lot's (or its sub-lot's) view field ("hasSubLots": "1" on
the top row of a lot with sub-lots, else Null), looked up in the
table "lookup" names when it names one, and its code from the table "codeLookup" names; the lot's
payment terms are "paymentTerms". Run it after changing the template:
python3 make-editlots.py
"""
import importlib.util
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
template_module = importlib.util.spec_from_file_location("templates", os.path.join(HERE, "make-templates.py"))
templates = importlib.util.module_from_spec(template_module)
template_module.loader.exec_module(templates)

COLUMNS = templates.full_template()
PER_ROW = (len(COLUMNS) - 6) // 2
CURRENCY = {7, 8, 13}
# Columns whose field the answer carries first; the rest of a row is made up of the other columns.
FIRST = ["NAME_GOOD", "ID_NAPRAV", "LOT_VALUE", "NAME_ED_IZM", "VAL_NAME_ENG", "PRECISION", "START_PRICE",
         "ACT", "usl_opl", "delivery_period", "DELIVERY_CONDITION", "PLACE_DESTINATION", "ADD_INFORMATION",
         "DATE_DELIVERY_END", "CURRENCY_RATE", "id_saler", "id_firm_branch", "CLIENT_REG_NUMBER", "id_good",
         "stat_term", "delivery_method", "DELIVERY_DATE_BEGIN", "DELIVERY_DATE_END", "LOT_VAL_OFF",
         "IS_BASIS_GOOD", "BASE_LEVEL", "BASE_GOOD"]


def is_code(c):
    return c["name"].upper().startswith("STAT_CODE") or c["name"] in ("ID_FINANCE", "PRECISION_CODE")


def carried():
    """The field numbers of a row: those of FIRST, then other columns, in field-number order."""
    by_name = {c["name"]: c for c in COLUMNS}
    chosen = [by_name[n]["field_number"] for n in FIRST]
    for c in COLUMNS:
        if len(chosen) == PER_ROW:
            break
        if c["field_number"] in chosen or is_code(c) or c["name"] == "CHECK":
            continue
        chosen.append(c["field_number"])
    assert len(chosen) == PER_ROW
    return sorted(chosen)


def value(c, row, lot):
    name = c["name"]
    if name in lot.get("nulls", ()):
        return None
    given = lot.get(name)
    if given is not None:
        return given[row] if isinstance(given, list) else given
    if c["editor_type"] in CURRENCY:
        return "%d.%d" % (10 * (row + 1) + c["field_number"] % 7, c["field_number"] % 10)
    if c["editor_type"] == 9:
        return "30.12.2026"
    if c["editor_type"] == 5:
        return None
    return "%s %d" % (name.lower(), row + 1)


def code(c, row, lot):
    given = lot.get("codes", {}).get(c["name"])
    if given is not None:
        return given
    if c["editor_type"] in (1, 12):
        return "%d%d" % (c["field_number"], row)
    return None


def answer(lot, rows):
    fields = carried()
    by_number = {c["field_number"]: c for c in COLUMNS}
    out = []
    for row in range(rows):
        for n in fields:
            c = by_number[n]
            out.append({"field_number": n, "field_data": value(c, row, lot), "code_nsi": code(c, row, lot)})
    return out


WHEAT = {
    "NAME_GOOD": ["Пшеница продовольственная 3 класса", "Пшеница продовольственная 3 класса",
                  "Пшеница продовольственная 4 класса"],
    "ID_NAPRAV": "продажа", "NAME_ED_IZM": "т", "VAL_NAME_ENG": "BYN", "PRECISION": "2", "ACT": "20%",
    "LOT_VALUE": ["200.5", "120.5", "80"], "START_PRICE": ["450.25", "450.25", "430"],
    "usl_opl": "Предоплата 100% в течение 5 банковских дней с даты регистрации сделки",
    "delivery_period": "не позднее 31.12.2027 с даты регистрации сделки",
    "stat_term": "не позднее 31.12.2027", "delivery_method": "с даты регистрации сделки",
    "DELIVERY_DATE_BEGIN": "", "DELIVERY_DATE_END": "", "LOT_VAL_OFF": ["200.5", "120.5", "80"],
    "IS_BASIS_GOOD": "", "BASE_LEVEL": "", "id_good": "900101", "id_saler": "2", "id_firm_branch": "",
    "CLIENT_REG_NUMBER": "", "ADD_INFORMATION": "Хранение на элеваторе",
    "codes": {"NAME_GOOD": "1011", "NAME_ED_IZM": "112", "VAL_NAME_ENG": "933", "ACT": "20",
              "stat_term": "22", "delivery_method": "4", "PLACE_DESTINATION": "1, 3"},
}

ADDRESS_DEAL = dict(WHEAT)
ADDRESS_DEAL.update({
    "NAME_GOOD": ["Ячмень пивоваренный", "Ячмень кормовой"], "LOT_VALUE": ["131.1", "12"],
    "LOT_VAL_OFF": ["131.1", "12"], "IS_BASIS_GOOD": ["2", "1"], "BASE_LEVEL": ["1", "0"],
    "id_good": "910137", "id_saler": "2", "CLIENT_REG_NUMBER": "501190001", "id_firm_branch": "7",
    "START_PRICE": ["663.34", "280"], "BASE_GOOD": ["1", None],
})

# The firm's own address-deal lot: no client and no branch, both Null. Stored lots the views list
# have the goods, volume and price the views show.
OWN_ADDRESS_DEAL = dict(ADDRESS_DEAL)
OWN_ADDRESS_DEAL.update({"id_good": "910138", "nulls": ["CLIENT_REG_NUMBER", "id_firm_branch", "BASE_GOOD"],
                         "NAME_GOOD": "Рожь", "LOT_VALUE": "410.5", "LOT_VAL_OFF": "410.5", "START_PRICE": "679.01"})

# The firm's own address-deal lot of its branch 7: the client's registration number empty text.
OWN_BRANCH_ADDRESS_DEAL = dict(OWN_ADDRESS_DEAL)
OWN_BRANCH_ADDRESS_DEAL.update({"id_good": "900110", "nulls": ["BASE_GOOD"], "CLIENT_REG_NUMBER": "",
                                "id_firm_branch": "7"})

ARCHIVED = dict(WHEAT)
ARCHIVED.update({"NAME_GOOD": "Ячмень пивоваренный", "LOT_VALUE": "373.8", "LOT_VAL_OFF": "373.8",
                 "START_PRICE": "469.88", "id_good": "910164"})


# What a viewed lot is stored with beside its view fields: a lot of one row for the full template.
VIEWED_VALUES = {
    "VAL_NAME_ENG": ("BYN", "933"), "ACT": ("20%", "20"), "NAME_ED_IZM": ("т", "112"),
    "usl_opl": ("Предоплата 100% в течение 5 банковских дней с даты регистрации сделки", None),
    "delivery_period": ("не позднее 31.12.2027 с даты регистрации сделки", None),
    "stat_term": ("не позднее 31.12.2027", "22"), "delivery_method": ("с даты регистрации сделки", "4"),
    "DATE_DELIVERY_END": ("31.12.2027", None), "id_saler": ("2", None), "IS_BASIS_GOOD": ("1", None),
}
# Columns taken from the view: column -> (view field, table of values, table of codes).
VIEWED_FIELDS = {
    "NAME_GOOD": ("NAME_GOOD", None, "goods"), "ID_NAPRAV": ("direction", None, "directions"),
    "LOT_VALUE": ("LOT_VALUE", None, None), "LOT_VAL_OFF": ("LOT_VALUE", None, None),
    "START_PRICE": ("START_PRICE", None, None), "PRECISION": ("PRECISION", None, None),
    "id_good": ("id_good", None, None), "CLIENT_REG_NUMBER": ("NAME_CLIENT", "clients", None),
    # Checked on the top row of a lot with sub-lots, so that its goods' volumes are tied in address
    # deals; "hasSubLots" is "1" there and Null on every other row.
    "BASE_GOOD": ("hasSubLots", None, None),
}
VIEWED_TABLES = {
    "goods": {"Пшеница продовольственная": "1011", "Ячмень пивоваренный": "1021", "Рожь": "1031",
              "Кукуруза": "1041", "Овес": "1051", "Рапс": "1061", "Гречиха": "1071", "Тритикале": "1081",
              "Горох": "1091", "Сахарная свекла": "1101", "Люпин кормовой": "1111"},
    "directions": {"продажа": "1", "покупка": "2"},
    # The broker's clients by short name (client_power_OP of datamodule.json); a lot of anyone else
    # is the firm's own.
    "clients": {"ООО «Нива-Агро»": "501190123", "КФХ «Колос»": "502190456"},
}
VIEWED_PAYMENT_TERMS = {
    "deliveries": 1, "prepayment": 100, "prepayment_term": 5, "prepayment_moment": 1, "prepayment_day": 1,
    "deferred_1": 0, "deferred_term_1": None, "deferred_2": None, "deferred_term_2": None,
    "deferred_moment": None, "deferred_day": None, "prepayment_date": "", "deferred_date": "",
}


def viewed_lots():
    """The pattern a viewed lot is stored by: the fields of carried(), empty unless named above."""
    by_number = {c["field_number"]: c for c in COLUMNS}
    row = []
    for n in carried():
        name = by_number[n]["name"]
        entry = {"field_number": n, "field_data": None, "code_nsi": None}
        if name in VIEWED_VALUES:
            entry["field_data"], entry["code_nsi"] = VIEWED_VALUES[name]
        if name in VIEWED_FIELDS:
            source, lookup, code_lookup = VIEWED_FIELDS[name]
            entry["from"] = source
            if lookup:
                entry["lookup"] = lookup
            if code_lookup:
                entry["codeLookup"] = code_lookup
        row.append(entry)
    named = set(VIEWED_VALUES) | set(VIEWED_FIELDS)
    assert named <= {by_number[n]["name"] for n in carried()}
    return {"row": row, "tables": VIEWED_TABLES, "paymentTerms": VIEWED_PAYMENT_TERMS}


def main():
    broken_length = answer(WHEAT, 2)[:-1]
    beyond = answer(WHEAT, 1)
    beyond[-1] = dict(beyond[-1], field_number=len(COLUMNS) + 1)
    replies = [
        {"when": {"VSIDGOOD": "900101"}, "return": answer(WHEAT, 3), "out": {"vsRetStr": ""}},
        {"when": {"VSIDGOOD": "910137"}, "return": answer(ADDRESS_DEAL, 2), "out": {"vsRetStr": ""}},
        {"when": {"VSIDGOOD": "910138"}, "return": answer(OWN_ADDRESS_DEAL, 1), "out": {"vsRetStr": ""}},
        {"when": {"VSIDGOOD": "900110"}, "return": answer(OWN_BRANCH_ADDRESS_DEAL, 1), "out": {"vsRetStr": ""}},
        {"when": {"VSIDGOOD": "910164", "VSFROMOFF": "OFF"}, "return": answer(ARCHIVED, 1),
         "out": {"vsRetStr": ""}},
        {"when": {"VSIDGOOD": "900902"}, "return": beyond, "out": {"vsRetStr": ""}},
        {"when": {"VSIDGOOD": "900903"}, "return": broken_length, "out": {"vsRetStr": ""}},
    ]
    doc = {"services": {"IAppServerSOAP": {"odpGetDBEditLot": replies}}, "viewedLots": viewed_lots()}
    with open(os.path.join(HERE, "editlots.json"), "w", encoding="utf-8") as out:
        json.dump(doc, out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
