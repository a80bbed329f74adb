#!/usr/bin/env python3
"""Writes templates.json: the bid templates ("odpUniTemplate") of the fake exchange.

The full template has 150 columns with the fixed places the client relies on (4 direction, 28 unit,
58/59 finance source, 122 country), every editor kind and the collapse rules. Small broken templates
answer for bid types 91 to 96. Run it after changing the layout: python3 make-templates.py
"""
import json
import os

FIRST_ID = 1001
SIZE = 150


def col(name, header="", kind=2, visible=1, width=100, readonly=0, length=None, mask=None, deps=None,
        not_copy=0, cwc="", precision="", dict_number=None):
    return {"name_header": header, "name": name, "visibility": visible, "FIELD_WIDTH": width,
            "editor_type": kind, "readonly": readonly, "txt_edit_length": length, "edit_mask": mask,
            "field_deps": deps, "not_copy": not_copy, "count_when_collapsing": cwc,
            "get_precision": precision, "id_dict_number": dict_number}


def code(name):
    return col(name, kind=2, visible=0, width=None)


def dictionary(name, header, number, deps=2, readonly=0, not_copy=0, width=140, length=None):
    return [col(name, header, kind=1, deps=deps, readonly=readonly, not_copy=not_copy, width=width,
                dict_number=number, length=length)]


def full_template():
    fixed = {}
    seq = []
    # The goods name first: its list is the goods dictionary of the group. Each good of a lot has its
    # own name, so it is position-level, as are a good's volumes and basis flags below.
    seq += [col("NAME_GOOD", "Наименование товара", kind=1, width=220, dict_number=71, not_copy=2),
            col("STAT_CODE_1", visible=0, width=None, not_copy=2)]
    seq += dictionary("WOOD", "Уточнение наименования 1", 30) + [code("STAT_CODE_3")]
    fixed[4] = dictionary("ID_NAPRAV", "Направление", 5) + [code("STAT_CODE_5")]
    # WOOD -> MARKA -> THICKNESS: a chain of dependants.
    seq += dictionary("MARKA", "Уточнение наименования 2", 31, deps=4) + [code("STAT_CODE_4")]
    seq += [col("CHECK", "", kind=5, width=30, not_copy=1)]
    seq += dictionary("SIZE_GOOD", "Характеристика товара", 33) + [code("STAT_CODE_8")]
    seq += dictionary("SORT", "Сорт", 34, deps=11, not_copy=1) + [code("STAT_CODE_7")]
    seq += dictionary("CODE_TNVED", "Код ТНВЭД", 35, deps=11) + [code("STAT_CODE_2")]
    seq += dictionary("THICKNESS", "Толщина", 32, deps=8) + [code("STAT_CODE_10")]
    # Collapse: the quantity is summed, the prices weighted by it (the lot's own value kept in the
    # hidden column after each); position-level, so not blanked while collapsed.
    seq += [col("LOT_VALUE", "Количество", kind=13, width=90, not_copy=2, cwc="1"),
            col("LOT_VALUE_OWN", visible=0, width=None, not_copy=2)]
    fixed[28] = dictionary("NAME_ED_IZM", "Единица измерения", 37) + [code("STAT_CODE_12")]
    seq += dictionary("VAL_NAME_ENG", "Валюта платежа", 36) + [code("STAT_CODE_13")]
    seq += [col("PRECISION", "Точность", kind=2, visible=0, width=None, dict_number=13), code("PRECISION_CODE")]
    seq += [col("START_PRICE", "Начальная цена за единицу", kind=7, width=110, not_copy=2, precision="2",
                cwc="LOT_VALUE*"),
            col("START_PRICE_OWN", kind=7, visible=0, width=None, not_copy=2, precision="2"),
            col("price_step", "Шаг цены", kind=7, readonly=1, not_copy=1, precision="2")]
    seq += dictionary("ACT", "Ставка НДС", 38) + [code("STAT_CODE_16")]
    seq += [col("price_without_nds", "Стоимость без НДС", kind=7, readonly=1, not_copy=1, precision="2"),
            col("SUM_NDS", "Сумма НДС", kind=7, readonly=1, not_copy=1, precision="2"),
            col("price_with_nds", "Стоимость с НДС", kind=7, readonly=1, not_copy=1, precision="2")]
    seq += dictionary("ID_OKRB", "Код ОКРБ", 53) + [code("STAT_CODE_53")]
    seq += [col("usl_opl", "Условия оплаты", kind=11, width=200, length=2000), code("STAT_CODE_19"),
            col("delivery_period", "Срок поставки", kind=10, width=200, length=2000)]
    seq += dictionary("DELIVERY_CONDITION", "Условия поставки (базовое условие)", 41) + [code("STAT_CODE_18")]
    seq += dictionary("ADD_DELIVERY_COND", "Уточнение условий поставки", 40, deps=None,
                      length=200) + [code("STAT_CODE_40")]
    seq += [col("PLACE_DESTINATION", "Место назначения", kind=12, width=160, length=12, dict_number=25,
                deps=2, not_copy=1), code("STAT_CODE_25"),
            col("SET_PLACE_DEST", visible=0, width=None)]
    seq += [col("ADD_INFORMATION", "Дополнительная информация", kind=6, width=200, not_copy=1),
            col("DATE_DELIVERY_END", "Дата окончания поставки", kind=9, width=100),
            col("CONTRACT_NUMBER", "Номер договора", kind=3, mask="[0-9]{1,6}(/[0-9]{2})?", length=9),
            col("NOTE_LABEL", "Примечание биржи", kind=4, readonly=1, width=0),
            col("CURRENCY_RATE", "Курс валюты", kind=8, width=100, not_copy=1),
            col("IS_TRADE_ANALOGUES", "Допускаются аналоги", kind=2, readonly=1, width=80),
            col("BASE_GOOD", "Базовый товар", kind=5, width=60, not_copy=2),
            col("OTHER_EDITOR", "Прочее", kind=14, width=None)]
    seq += [col(n, n, kind=2, visible=0, width=None) for n in
            ("FIRM_BUYER", "CLIENT_BUYER", "FIRM_BRANCH_BUYER")]
    fixed[58] = dictionary("NAME_FINANCE", "Источник финансирования", 58, width=160) + [code("ID_FINANCE")]
    fixed[122] = dictionary("ID_COUNTRY", "Страна происхождения", 22) + [code("STAT_CODE_22")]
    seq += [col(n, kind=2, visible=0, width=None) for n in
            ("num_lot", "id_session", "id_trader", "name_trader", "id_stat_group", "id_type_market",
             "name_saler", "id_saler", "name_client", "name_fclient", "id_firm_branch", "id_good",
             "CLIENT_REG_NUMBER")]
    # A second weighted price, rounded to a whole number when collapsed, and the goods group's name
    # shown by a collapsed lot; placed last so that the fields before them keep their ids.
    seq += [col("MAX_PRICE", "Предельная цена за единицу", kind=8, width=110, not_copy=2, cwc="LOT_VALUE*"),
            col("MAX_PRICE_OWN", kind=8, visible=0, width=None, not_copy=2),
            col("NAME_STAT_GROUP", "Товарная группа", kind=2, readonly=1, width=120, not_copy=3)]

    # The delivery period's terms, method, codes and dates, and a lot's volumes as offered with its
    # basis goods: hidden columns the frames write, put in the last places, which only fillers held,
    # so that every other field keeps its id.
    tail = [col("stat_term", visible=0, width=None), code("stat_code_49"),
            col("delivery_method", visible=0, width=None), code("stat_code_50"),
            col("DELIVERY_DATE_BEGIN", kind=9, visible=0, width=None),
            col("DELIVERY_DATE_END", kind=9, visible=0, width=None),
            col("LOT_VAL_OFF", kind=8, visible=0, width=None, not_copy=2),
            col("IS_BASIS_GOOD", visible=0, width=None, not_copy=2),
            col("BASE_LEVEL", visible=0, width=None, not_copy=2)]
    columns = [None] * SIZE
    for offset, c in enumerate(tail):
        columns[SIZE - len(tail) + offset] = c
    for start, group in fixed.items():
        for offset, c in enumerate(group):
            columns[start + offset] = c
    filler = 0
    for i in range(SIZE):
        if columns[i] is None:
            if seq:
                columns[i] = seq.pop(0)
            else:
                filler += 1
                columns[i] = col("FIELD_%03d" % filler, "Поле %d" % filler, visible=int(filler % 5 == 0))
    assert not seq, "the template has no room for %d columns" % len(seq)
    names = [c["name"] for c in columns]
    # Weighted collapse names its weight column by its 1-based number.
    for c in columns:
        if c["count_when_collapsing"].endswith("*") and not c["count_when_collapsing"][0].isdigit():
            c["count_when_collapsing"] = "%d*" % (names.index(c["count_when_collapsing"][:-1]) + 1)
    # field_deps name the master's code column by its 1-based number; the default is NAME_GOOD's code.
    assert names[0] == "NAME_GOOD" and names[4] == "ID_NAPRAV" and names[28] == "NAME_ED_IZM"
    assert names[58] == "NAME_FINANCE" and names[122] == "ID_COUNTRY"
    assert len({n.lower() for n in names}) == SIZE
    # An aggregated column keeps the lot's own value in the column after it.
    for i, c in enumerate(columns):
        if c["count_when_collapsing"]:
            assert names[i + 1] == c["name"] + "_OWN", c["name"]
    return number(columns)


def number(columns, first_id=FIRST_ID):
    for i, c in enumerate(columns):
        c["field_number"] = i + 1
        c["id"] = first_id + i
    return columns


def small(names):
    return number([col(n, n, kind=5 if n == "CHECK" else 2) for n in names])


def broken_templates():
    base = ["NAME_GOOD", "STAT_CODE_1", "CHECK", "LOT_VALUE", "START_PRICE", "PRECISION", "price_step"]
    no_check = small([n if n != "CHECK" else "MARK" for n in base])
    gap = small(base)
    gap[6]["field_number"] = 9
    duplicate = small(base)
    duplicate[4]["field_number"] = 4
    bad_mask = small(base)
    bad_mask[6].update({"editor_type": 3, "edit_mask": "([0-9]"})
    bad_deps = small(base)
    bad_deps[6]["field_deps"] = "40"
    twice = small(base)
    twice[6]["name"] = "Start_Price"
    hidden_check = small(base)
    hidden_check[2]["visibility"] = 0
    return [
        {"when": {"id_bid_type": 91}, "return": no_check},
        {"when": {"id_bid_type": 92}, "return": gap},
        {"when": {"id_bid_type": 93}, "return": duplicate},
        {"when": {"id_bid_type": 94}, "return": small(base)},
        {"when": {"id_bid_type": 95}, "return": bad_mask},
        {"when": {"id_bid_type": 96}, "return": bad_deps},
        {"when": {"id_bid_type": 97}, "return": twice},
        {"when": {"id_bid_type": 98}, "return": []},
        {"when": {"id_bid_type": 99}, "return": hidden_check},
    ]


def main():
    template = full_template()
    for c in template:
        if c["field_deps"] is not None:
            c["field_deps"] = str(c["field_deps"])
    replies = broken_templates()
    for reply in replies:
        for c in reply["return"]:
            if c["field_deps"] is not None:
                c["field_deps"] = str(c["field_deps"])
    replies.append({"return": template})
    doc = {"services": {"IAppServerSOAP": {"odpUniTemplate": replies}}}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "templates.json")
    with open(path, "w", encoding="utf-8") as out:
        out.write("{\"services\": {\"IAppServerSOAP\": {\"odpUniTemplate\": [\n")
        out.write(",\n".join("  " + json.dumps(r, ensure_ascii=False) for r in replies[:-1]))
        out.write(",\n  {\"return\": [\n")
        out.write(",\n".join("    " + json.dumps(c, ensure_ascii=False) for c in template))
        out.write("\n  ]}\n]}}}\n")


if __name__ == "__main__":
    main()
