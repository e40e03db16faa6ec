#include "core/services/currency_service.h"

#include <cstdint>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "core/utils/text.h"

namespace shelvora {
namespace {

struct CurrencyRow {
    const char* code;
    const char* name;
    const char* symbol;
    const char* safeSymbol;
};

// Ten common currencies first, then the rest by name in character-code order.
constexpr CurrencyRow kCurrencyRows[] = {
    {"USD", "US Dollar", "$", "USD"},
    {"EUR", "Euro", "€", "EUR"},
    {"GBP", "Pound Sterling", "£", "GBP"},
    {"INR", "Indian Rupee", "₹", "Rs."},
    {"BDT", "Taka", "৳", "Tk"},
    {"CAD", "Canadian Dollar", "C$", "CAD"},
    {"AUD", "Australian Dollar", "A$", "AUD"},
    {"AED", "UAE Dirham", "AED", "AED"},
    {"SGD", "Singapore Dollar", "S$", "SGD"},
    {"JPY", "Yen", "¥", "JPY"},
    {"XUA", "ADB Unit of Account", "XUA", "XUA"},
    {"AFN", "Afghani", "؋", "Af"},
    {"DZD", "Algerian Dinar", "DZD", "DZD"},
    {"XAD", "Arab Accounting Dinar", "XAD", "XAD"},
    {"ARS", "Argentine Peso", "$", "ARS"},
    {"AMD", "Armenian Dram", "֏", "AMD"},
    {"AWG", "Aruban Florin", "AWG", "AWG"},
    {"AZN", "Azerbaijan Manat", "₼", "AZN"},
    {"BSD", "Bahamian Dollar", "B$", "BSD"},
    {"BHD", "Bahraini Dinar", "BHD", "BHD"},
    {"THB", "Baht", "฿", "THB"},
    {"PAB", "Balboa", "B/.", "PAB"},
    {"BBD", "Barbados Dollar", "Bds$", "BBD"},
    {"BYN", "Belarusian Ruble", "Br", "BYN"},
    {"BZD", "Belize Dollar", "BZ$", "BZD"},
    {"BMD", "Bermudian Dollar", "BD$", "BMD"},
    {"BOB", "Boliviano", "Bs.", "BOB"},
    {"VES", "Bolívar Soberano", "Bs.", "VES"},
    {"VED", "Bolívar Soberano", "Bs.", "VED"},
    {"XBA", "Bond Markets Unit European Composite Unit (EURCO)", "XBA", "XBA"},
    {"XBB", "Bond Markets Unit European Monetary Unit (E.M.U.-6)", "XBB", "XBB"},
    {"XBD", "Bond Markets Unit European Unit of Account 17 (E.U.A.-17)", "XBD", "XBD"},
    {"XBC", "Bond Markets Unit European Unit of Account 9 (E.U.A.-9)", "XBC", "XBC"},
    {"BRL", "Brazilian Real", "R$", "BRL"},
    {"BND", "Brunei Dollar", "B$", "BND"},
    {"BIF", "Burundi Franc", "FBu", "BIF"},
    {"XOF", "CFA Franc BCEAO", "CFA", "XOF"},
    {"XAF", "CFA Franc BEAC", "FCFA", "XAF"},
    {"XPF", "CFP Franc", "CFPF", "XPF"},
    {"CVE", "Cabo Verde Escudo", "Esc", "CVE"},
    {"XCG", "Caribbean Guilder", "XCG", "XCG"},
    {"KYD", "Cayman Islands Dollar", "CI$", "KYD"},
    {"CLP", "Chilean Peso", "CLP$", "CLP"},
    {"COP", "Colombian Peso", "COL$", "COP"},
    {"KMF", "Comorian Franc", "CF", "KMF"},
    {"CDF", "Congolese Franc", "FC", "CDF"},
    {"BAM", "Convertible Mark", "KM", "KM"},
    {"NIO", "Cordoba Oro", "C$", "NIO"},
    {"CRC", "Costa Rican Colon", "₡", "CRC"},
    {"CUP", "Cuban Peso", "CUP", "CUP"},
    {"CZK", "Czech Koruna", "Kc", "CZK"},
    {"GMD", "Dalasi", "D", "GMD"},
    {"DKK", "Danish Krone", "kr", "DKK"},
    {"MKD", "Denar", "MKD", "MKD"},
    {"DJF", "Djibouti Franc", "Fdj", "DJF"},
    {"STN", "Dobra", "Db", "STN"},
    {"DOP", "Dominican Peso", "RD$", "DOP"},
    {"VND", "Dong", "₫", "VND"},
    {"XCD", "East Caribbean Dollar", "EC$", "XCD"},
    {"EGP", "Egyptian Pound", "EGP", "EGP"},
    {"SVC", "El Salvador Colon", "SVC", "SVC"},
    {"ETB", "Ethiopian Birr", "Br", "ETB"},
    {"FKP", "Falkland Islands Pound", "FKP", "FKP"},
    {"FJD", "Fiji Dollar", "FJ$", "FJD"},
    {"HUF", "Forint", "Ft", "HUF"},
    {"GHS", "Ghana Cedi", "₵", "GHS"},
    {"GIP", "Gibraltar Pound", "GIP", "GIP"},
    {"XAU", "Gold", "XAU", "XAU"},
    {"HTG", "Gourde", "G", "HTG"},
    {"PYG", "Guarani", "₲", "PYG"},
    {"GNF", "Guinean Franc", "FG", "GNF"},
    {"GYD", "Guyana Dollar", "G$", "GYD"},
    {"HKD", "Hong Kong Dollar", "HK$", "HKD"},
    {"UAH", "Hryvnia", "₴", "UAH"},
    {"ISK", "Iceland Krona", "kr", "ISK"},
    {"IRR", "Iranian Rial", "﷼", "IRR"},
    {"IQD", "Iraqi Dinar", "IQD", "IQD"},
    {"JMD", "Jamaican Dollar", "J$", "JMD"},
    {"JOD", "Jordanian Dinar", "JOD", "JOD"},
    {"KES", "Kenyan Shilling", "KSh", "KES"},
    {"PGK", "Kina", "K", "PGK"},
    {"KWD", "Kuwaiti Dinar", "KWD", "KWD"},
    {"AOA", "Kwanza", "Kz", "Kz"},
    {"MMK", "Kyat", "K", "MMK"},
    {"LAK", "Lao Kip", "₭", "LAK"},
    {"GEL", "Lari", "₾", "GEL"},
    {"LBP", "Lebanese Pound", "LBP", "LBP"},
    {"ALL", "Lek", "L", "Lek"},
    {"HNL", "Lempira", "L", "HNL"},
    {"SLE", "Leone", "Le", "SLE"},
    {"LRD", "Liberian Dollar", "L$", "LRD"},
    {"LYD", "Libyan Dinar", "LYD", "LYD"},
    {"SZL", "Lilangeni", "L", "SZL"},
    {"LSL", "Loti", "L", "LSL"},
    {"MGA", "Malagasy Ariary", "Ar", "MGA"},
    {"MWK", "Malawi Kwacha", "MK", "MWK"},
    {"MYR", "Malaysian Ringgit", "RM", "MYR"},
    {"MUR", "Mauritius Rupee", "MUR", "MUR"},
    {"MXN", "Mexican Peso", "Mex$", "MXN"},
    {"MXV", "Mexican Unidad de Inversion (UDI)", "MXV", "MXV"},
    {"MDL", "Moldovan Leu", "L", "MDL"},
    {"MAD", "Moroccan Dirham", "DH", "MAD"},
    {"MZN", "Mozambique Metical", "MT", "MZN"},
    {"BOV", "Mvdol", "BOV", "BOV"},
    {"NGN", "Naira", "₦", "NGN"},
    {"ERN", "Nakfa", "Nfk", "ERN"},
    {"NAD", "Namibia Dollar", "N$", "NAD"},
    {"NPR", "Nepalese Rupee", "Rs", "NPR"},
    {"ILS", "New Israeli Sheqel", "₪", "ILS"},
    {"TWD", "New Taiwan Dollar", "NT$", "TWD"},
    {"NZD", "New Zealand Dollar", "NZ$", "NZD"},
    {"BTN", "Ngultrum", "Nu.", "BTN"},
    {"KPW", "North Korean Won", "₩", "KPW"},
    {"NOK", "Norwegian Krone", "kr", "NOK"},
    {"MRU", "Ouguiya", "UM", "MRU"},
    {"PKR", "Pakistan Rupee", "Rs", "PKR"},
    {"XPD", "Palladium", "XPD", "XPD"},
    {"MOP", "Pataca", "MOP$", "MOP"},
    {"TOP", "Pa’anga", "T$", "TOP"},
    {"UYU", "Peso Uruguayo", "$U", "UYU"},
    {"PHP", "Philippine Peso", "₱", "PHP"},
    {"XPT", "Platinum", "XPT", "XPT"},
    {"BWP", "Pula", "P", "BWP"},
    {"QAR", "Qatari Rial", "QAR", "QAR"},
    {"GTQ", "Quetzal", "Q", "GTQ"},
    {"ZAR", "Rand", "R", "ZAR"},
    {"OMR", "Rial Omani", "OMR", "OMR"},
    {"KHR", "Riel", "KHR", "KHR"},
    {"RON", "Romanian Leu", "lei", "RON"},
    {"MVR", "Rufiyaa", "Rf", "MVR"},
    {"IDR", "Rupiah", "Rp", "IDR"},
    {"RUB", "Russian Ruble", "₽", "RUB"},
    {"RWF", "Rwanda Franc", "FRw", "RWF"},
    {"XDR", "SDR (Special Drawing Right)", "XDR", "XDR"},
    {"SHP", "Saint Helena Pound", "SHP", "SHP"},
    {"SAR", "Saudi Riyal", "﷼", "SAR"},
    {"RSD", "Serbian Dinar", "RSD", "RSD"},
    {"SCR", "Seychelles Rupee", "SCR", "SCR"},
    {"XAG", "Silver", "XAG", "XAG"},
    {"PEN", "Sol", "S/", "PEN"},
    {"SBD", "Solomon Islands Dollar", "SI$", "SBD"},
    {"KGS", "Som", "KGS", "KGS"},
    {"SOS", "Somali Shilling", "Sh.So.", "SOS"},
    {"TJS", "Somoni", "TJS", "TJS"},
    {"SSP", "South Sudanese Pound", "SSP", "SSP"},
    {"LKR", "Sri Lanka Rupee", "Rs", "LKR"},
    {"XSU", "Sucre", "XSU", "XSU"},
    {"SDG", "Sudanese Pound", "SDG", "SDG"},
    {"SRD", "Surinam Dollar", "SR$", "SRD"},
    {"SEK", "Swedish Krona", "kr", "SEK"},
    {"CHF", "Swiss Franc", "CHF", "CHF"},
    {"SYP", "Syrian Pound", "SYP", "SYP"},
    {"WST", "Tala", "WS$", "WST"},
    {"TZS", "Tanzanian Shilling", "TSh", "TZS"},
    {"KZT", "Tenge", "₸", "KZT"},
    {"TTD", "Trinidad and Tobago Dollar", "TT$", "TTD"},
    {"MNT", "Tugrik", "₮", "MNT"},
    {"TND", "Tunisian Dinar", "TND", "TND"},
    {"TRY", "Turkish Lira", "₺", "TRY"},
    {"TMT", "Turkmenistan New Manat", "m", "TMT"},
    {"USN", "US Dollar (Next day)", "USN", "USN"},
    {"UGX", "Uganda Shilling", "USh", "UGX"},
    {"UYW", "Unidad Previsional", "UYW", "UYW"},
    {"CLF", "Unidad de Fomento", "CLF", "CLF"},
    {"COU", "Unidad de Valor Real", "COU", "COU"},
    {"UYI", "Uruguay Peso en Unidades Indexadas (UI)", "UYI", "UYI"},
    {"UZS", "Uzbekistan Sum", "UZS", "UZS"},
    {"VUV", "Vatu", "VT", "VUV"},
    {"CHE", "WIR Euro", "CHE", "CHE"},
    {"CHW", "WIR Franc", "CHW", "CHW"},
    {"KRW", "Won", "₩", "KRW"},
    {"YER", "Yemeni Rial", "﷼", "YER"},
    {"CNY", "Yuan Renminbi", "¥", "CNY"},
    {"ZMW", "Zambian Kwacha", "K", "ZMW"},
    {"ZWG", "Zimbabwe Gold", "ZiG", "ZWG"},
    {"PLN", "Zloty", "zl", "PLN"},
};



// Stored maps come from config files and the cloud, so values may be numbers
// or null as well as strings.
std::string currencyTextOf(const nlohmann::json& map, const char* key) {
    if (!map.is_object()) return {};
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

struct CurrencyTable {
    std::vector<CurrencyOption> rows;
    std::vector<std::string> searchTexts;  // parallel to rows
};

const CurrencyTable& table() {
    static const CurrencyTable instance = [] {
        CurrencyTable t;
        t.rows.reserve(std::size(kCurrencyRows));
        t.searchTexts.reserve(std::size(kCurrencyRows));
        for (const auto& row : kCurrencyRows) {
            t.rows.push_back({row.code, row.name, row.symbol, row.safeSymbol});
            t.searchTexts.push_back(t.rows.back().searchText());
        }
        return t;
    }();
    return instance;
}

}  // namespace

CurrencyOption CurrencyOption::fromMap(const nlohmann::json& map) {
    return {currencyTextOf(map, "short_name"), currencyTextOf(map, "name"), currencyTextOf(map, "symbol"),
            currencyTextOf(map, "safe_symbol")};
}

nlohmann::json CurrencyOption::toMap() const {
    return {{"short_name", code}, {"name", name}, {"symbol", symbol}, {"safe_symbol", safeSymbol}};
}

std::string CurrencyOption::label() const { return name + " (" + code + ")"; }

std::string CurrencyOption::searchText() const { return toLowerUnicode(code + " " + name); }

const std::vector<CurrencyOption>& CurrencyService::currencies() { return table().rows; }

std::optional<CurrencyOption> CurrencyService::findByCode(std::optional<std::string_view> code) {
    if (!code) return std::nullopt;
    const std::string wanted = toUpperUnicode(trimUnicodeSpace(*code));
    if (wanted.empty()) return std::nullopt;
    for (const auto& currency : currencies()) {
        if (currency.code == wanted) return currency;
    }
    return std::nullopt;
}

CurrencyOption CurrencyService::normalize(std::optional<std::string_view> code,
                                          std::optional<std::string_view> name,
                                          std::optional<std::string_view> safeSymbol,
                                          std::optional<std::string_view> symbol) {
    if (auto known = findByCode(code)) return *known;

    const std::string trimmedName = name ? std::string(trimUnicodeSpace(*name)) : std::string();
    if (!trimmedName.empty()) {
        const std::string wanted = toLowerUnicode(trimmedName);
        for (const auto& currency : currencies()) {
            if (toLowerUnicode(currency.name) == wanted) return currency;
        }
    }

    const std::string upperCode = code ? toUpperUnicode(trimUnicodeSpace(*code)) : std::string();
    if (upperCode.empty() && trimmedName.empty()) {
        if (auto usd = findByCode("USD")) return *usd;
        return {"USD", "US Dollar", "$", "USD"};
    }

    // An unknown currency keeps what was stored; blank parts fall back to the code.
    const auto orCode = [&](std::optional<std::string_view> value) {
        std::string text = value ? std::string(trimUnicodeSpace(*value)) : std::string();
        return text.empty() ? upperCode : text;
    };
    return {upperCode, orCode(name), orCode(symbol), orCode(safeSymbol)};
}

std::vector<CurrencyOption> CurrencyService::search(std::string_view query) {
    const auto& t = table();
    const std::string wanted = toLowerUnicode(trimUnicodeSpace(query));
    if (wanted.empty()) return t.rows;
    std::vector<CurrencyOption> matches;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        if (t.searchTexts[i].find(wanted) != std::string::npos) matches.push_back(t.rows[i]);
    }
    return matches;
}

}  // namespace shelvora
