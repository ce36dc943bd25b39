/*
 * Gives each numbered message its text: a translation set through setTranslations when one exists
 * for the number, otherwise the built-in Czech. The Czech texts sit in kCzech at the index of
 * their entry number, so each slot's position is its number, and czech() turns the chosen slot
 * into a QString on every call. Entry 45 is the one text assembled at run time instead of being
 * read from the table.
 */
#include "util/Lexicon.h"

#include "util/Addresses.h"

#include <array>

namespace zuvelo {
namespace {

// Entries 46 to 50, 54 and 55 are unused; they stay empty so the numbers keep their place.
const std::array<const char*, Lexicon::kCount> kCzech = {
    "chyba",                                                                               // 0
    "informace",                                                                           // 1
    "varování",                                                                            // 2
    "Neplatné přihlašovací jméno.",                                                        // 3
    "Neplatné přihlašovací heslo.",                                                        // 4
    "Nastaly potíže s připojením k internetu.",                                            // 5
    "Zpráva byla odeslána.",                                                               // 6
    "Chybné telefonní číslo",                                                              // 7
    "Chybí text zprávy",                                                                   // 8
    "Neznámá akce",                                                                        // 9
    "Nelze se připojit k webové bráně. Neplatné jméno nebo heslo.",                        // 10
    "Nedostatečný kredit",                                                                 // 11
    "Chyba brány",                                                                         // 12
    "Zpráva brány, která není v dokumentaci API.",                                         // 13
    "otázka",                                                                              // 14
    "Opravdu ostranit záznam ? Tato operace je nevratná.",                                 // 15
    "Tato operace je nevratná.",                                                           // 16
    "Opravdu vymazat všechny zprávy?",                                                     // 17
    "Databáze sms neexistuje a nepodařilo se ji vytvořit automaticky, nelze pokračovat.",  // 18
    "Nelze se připojit k databázi.",                                                       // 19
    "Doručenku nelze ověřit protože nebyla požadována při odeslání.",                      // 20
    "ID zprávy pro ověření doručenky nebylo nalezeno, doručenku nelze ověřit.",            // 21
    "Doručení se nepodařilo ověřit.",                                                      // 22
    "Telefonní číslo má neplatný formát.",                                                 // 23
    "zákazník",                                                                            // 24
    "Zpráva z brány:",                                                                     // 25
    "Žádné nové příchozí zprávy.",                                                         // 26
    "příchozí zpráva",                                                                     // 27
    "odpověď",                                                                             // 28
    "Žádné nové doručenky.",                                                               // 29
    "Chyba v xml z brány.",                                                                // 30
    "Souhlas uživatele s podmínkami pro použití tohoto programu:",                         // 31
    "Tento software je poskytován bez záruky. Autor programu nenese zodpovědnost za případné "
    "škody vzniklé jakýmkoliv způsobem použití tohoto softwaru. Autor neručí za data, se "
    "kterými program pracuje. Použití programu je na vlastní nebezpečí a vlastní "
    "zodpovědnost. Autor programu neručí za funkcionalitu internetové sms brány. Jestliže "
    "nesouhlasíte vyberte tlačítko NE.",  // 32
    "Připojení na databázi programu Varnok nebylo nalezeno. Tuto databázi není možné "
    "použít.",                                              // 33
    "Změna se projeví po restartování programu.",           // 34
    "Připojení na databázi programu Varnok se nezdařilo:",  // 35
    "Chcete nastavit připojení na lokální databázi ? Pokud ne opravte připojení na databázi "
    "pomocí programu Varnok nebo dokumentace.",                                    // 36
    "Program bude nyní ukončen. Změna se projeví při příštím spuštění programu.",  // 37
    "Byla nalezena aktualizace:",                                                  // 38
    "Přejete si aktualizaci nainstalovat ?",                                       // 39
    "Používáte aktuální verzi.",                                                   // 40
    "Aktualizaci se nepodařilo ověřit.",                                           // 41
    "verze",                                                                       // 42
    "existuje nová verze programu",                                                // 43
    "Chybí obsah textové zprávy.",                                                 // 44
    nullptr,  // 45, built below
    "", "", "", "",
    "",                               // 46-50
    "Byla stažena odpověď.",          // 51
    "Byla stažena příchozí zpráva.",  // 52
    "kredit byl aktualizován",        // 53
    "",
    "",                                          // 54-55
    "zpráva",                                    // 56
    "jméno",                                     // 57
    "telefonní číslo",                           // 58
    "text zprávy",                               // 59
    "odesláno",                                  // 60
    "doručeno",                                  // 61
    "status",                                    // 62
    "cena",                                      // 63
    "kredit",                                    // 64
    "popis",                                     // 65
    "odesílatel",                                // 66
    "typ zprávy",                                // 67
    "výběr sloupců",                             // 68
    "alespoň jeden sloupec musí být viditelný",  // 69
    "Konfigurační soubor pro připojení k databázi Varnok nebyl nalezen. Nelze se připojit "
    "k databázi programu Varnok. Chcete připojení nastavit na lokální databázi ?",  // 70
    "V nastavení připojení k databázi programu Varnok není vybraná konkrétní databáze. "
    "Program neví, ke které se připojit. V nastavení připojení k databázi programu Varnok "
    "zadejte název databáze.",      // 71
    "",                             // 72
    "výsledek odeslání není znám",  // 73
    "Zpráva byla odeslána, ale nepodařilo se ji zapsat do historie. Zůstává v deníku "
    "odesílaných zpráv a do historie se zapíše při příštím spuštění programu. Chyba databáze:",
    // 74
    "Zprávu nelze odeslat, protože nelze zapsat deník odesílaných zpráv:",  // 75
    "V tabulce historie chybí sloupec, do kterého program zapisuje:",       // 76
    "Přihlášení bylo zrušeno.",                                             // 77
    "Nelze zapsat soubor s nastavením",                                     // 78
    "Není vybrán žádný příjemce.",                                          // 79
    "Program je nainstalován pro celý systém, aktualizujte jej správcem balíčků systému.",
    // 80
    "Stažený program má verzi %1, aktualizace nabízí verzi %2. Aktualizace nebyla "
    "nainstalována.",  // 81
    "Stažený program neodpovídá kontrolnímu součtu aktualizace. Aktualizace nebyla "
    "nainstalována.",  // 82
    "Seznam souborů aktualizace obsahuje nepovolený název souboru, aktualizace nebyla "
    "nainstalována:",                                                    // 83
    "Stažení aktualizace se nezdařilo:",                                 // 84
    "Soubor není seznam příjemců, neobsahuje text:",                     // 85
    "Seznam příjemců je příliš velký, lze načíst nejvýše %1 příjemců:",  // 86
    "Soubor je příliš velký, lze načíst nejvýše %1 MB:",                 // 87
    "Načítání seznamu příjemců…",                                        // 88
    "Zrušit",                                                            // 89
    "Výběr má příliš mnoho řádků, lze zobrazit nejvýše %1.",             // 90
    "Načítání příjemců…",                                                // 91
    "Tento soubor patří programu a nelze jej použít:",                   // 92
    "Odpověď brány na odeslání nelze přečíst, proto není známo, zda byla zpráva odeslána. "
    "V historii je uložena s poznámkou „výsledek odeslání není znám“.",        // 93
    "Sledování doručenek opakovaně selhává, další pokus za %1 s:",             // 94
    "Stahování příchozích zpráv opakovaně selhává, další pokus za %1 s:",      // 95
    "Zjištění kreditu selhalo:",                                               // 96
    "Historie je zamčená jiným programem, zápis odeslané zprávy se opakuje…",  // 97
};

}  // namespace

QString Lexicon::czech(int entry)
{
    // Only the built-in table is bounded: -1 or kCount (98) give an empty string here. text()
    // looks up translations first, so a language file's entry 120 is still returned even though it
    // lies outside this range.
    if (entry < 0 || entry >= kCount) {
        return QString();
    }
    // Entry 45 appends the constant kGatewayWebAddress and a closing period to a fixed sentence,
    // which a single literal in the table cannot do; its slot holds nullptr, and returning here
    // keeps that slot from ever being read.
    if (entry == 45) {
        return QStringLiteral(
                   "Účet sms brány je zablokován. Bližší informace získáte v nastavení "
                   "účtu na ") +
               QLatin1String(kGatewayWebAddress) + QLatin1Char('.');
    }
    // The table literals are UTF-8 source text, converted anew on each call; the empty slots, such
    // as 46 to 50 or 72, give an empty QString.
    return QString::fromUtf8(kCzech[static_cast<size_t>(entry)]);
}

// A member function: each Lexicon holds its own translations, while the Czech fallback is shared
// by all of them.
QString Lexicon::text(int entry) const
{
    // constFind rather than value(): a translation that is present but empty still wins, so a
    // language file can blank out a message; only a number absent from the hash falls back to
    // Czech. Example: translations {6: "Sent."} give "Sent." for 6 and the Czech text for 7.
    const auto it = m_translations.constFind(entry);
    return it != m_translations.constEnd() ? *it : czech(entry);
}

void Lexicon::setTranslations(QHash<int, QString> translations)
{
    // Replaces the whole set rather than merging: a number translated by an earlier call but
    // absent from this one goes back to its Czech text, and an empty hash restores Czech for every
    // entry.
    m_translations = std::move(translations);
}

}  // namespace zuvelo
