/*
 * Supplies the fixed texts of the about and update displays from constant arrays: the English
 * texts, one array of pairs per translated language, and a table that ties a language code to its
 * pairs. The pairs take their English half from the key array by index, so each English text is
 * spelled out once here. A lookup goes through `languages()`: it picks a row by code, then
 * compares English texts within that row until one matches exactly. A text without a pair in the
 * chosen row is shown in English, so a gap in a translation appears on screen and raises no error.
 */
#include "appkit/l10n/LanguageTable.h"

#include <array>

// The translations, one array per language in key order. Key 4 names the release list's
// host (`releaseListHost`) in every language.

namespace brisquel::appkit::l10n
{
namespace
{
// The index ties a translation to its English text, because the pairs below name `keys[n]` and
// don't repeat the words. A key inserted before "Close", now `keys[8]`, would move that text to
// `keys[9]` and leave the German "Schließen" attached to the new one, so an insertion means
// renumbering the later pairs in every language. A key added at the end disturbs nothing: a
// language array left at 17 pairs still compiles and shows the new text in English. Callers must
// pass a text identical to its key, down to case and punctuation: "check for updates" with a small
// c comes back untranslated.
constexpr std::array<std::string_view, 17> keys {
    "{product} {version} ({format}). Click for updates",
    "Check for updates",
    "Automatically, once a day",
    "Asks GitHub for the latest release. Nothing is sent to us.",
    "The request goes to github.com, which sees your IP address and this product's name and version. Nothing reaches the maker, and the versions are compared here on your machine.",
    "Asks {site} for the latest release.",
    "The request goes to {site}, the maker's site, which sees your IP address and this product's name and version. Nothing else is sent, and the versions are compared here on your machine.",
    "Like the app?",
    "Close",
    "Copy build stamp",
    "copied",
    "Checking for updates",
    "Could not check (offline?)",
    "Up to date",
    "Update available: v{version}, download",
    "Latest release: v{version}, download",
    "Download",
};

// German
constexpr std::array<TranslationPair, 17> de {{
    { keys[0], "{product} {version} ({format}). Klicken für Updates" },
    { keys[1], "Nach Updates suchen" },
    { keys[2], "Automatisch, einmal am Tag" },
    { keys[3], "Fragt GitHub nach der neuesten Version. An uns wird nichts gesendet." },
    { keys[4], "Die Anfrage geht an github.com; GitHub sieht Ihre IP-Adresse sowie Namen und Version dieses Produkts. Beim Hersteller kommt nichts an, und die Versionen werden hier auf Ihrem Rechner verglichen." },
    { keys[5], "Fragt {site} nach der neuesten Version." },
    { keys[6], "Die Anfrage geht an {site}, die Website des Herstellers; sie sieht Ihre IP-Adresse sowie Namen und Version dieses Produkts. Sonst wird nichts gesendet, und die Versionen werden hier auf Ihrem Rechner verglichen." },
    { keys[7], "Gefällt Ihnen die App?" },
    { keys[8], "Schließen" },
    { keys[9], "Build-Stempel kopieren" },
    { keys[10], "kopiert" },
    { keys[11], "Suche nach Updates" },
    { keys[12], "Prüfung fehlgeschlagen (offline?)" },
    { keys[13], "Aktuell" },
    { keys[14], "Update verfügbar: v{version}, herunterladen" },
    { keys[15], "Neueste Version: v{version}, herunterladen" },
    { keys[16], "Herunterladen" },
}};

// Ukrainian
constexpr std::array<TranslationPair, 17> uk {{
    { keys[0], "{product} {version} ({format}). Натисніть, щоб перевірити оновлення" },
    { keys[1], "Перевірити оновлення" },
    { keys[2], "Автоматично, раз на день" },
    { keys[3], "Запитує в GitHub останній випуск. Нам нічого не надсилається." },
    { keys[4], "Запит іде на github.com, який бачить вашу IP-адресу, а також назву й версію цього продукту. До виробника нічого не потрапляє, а версії порівнюються тут, на вашому комп’ютері." },
    { keys[5], "Запитує в {site} останній випуск." },
    { keys[6], "Запит іде на {site}, сайт виробника, який бачить вашу IP-адресу, а також назву й версію цього продукту. Більше нічого не надсилається, а версії порівнюються тут, на вашому комп’ютері." },
    { keys[7], "Подобається застосунок?" },
    { keys[8], "Закрити" },
    { keys[9], "Копіювати штамп збірки" },
    { keys[10], "скопійовано" },
    { keys[11], "Перевірка оновлень" },
    { keys[12], "Не вдалося перевірити (немає мережі?)" },
    { keys[13], "Актуальна версія" },
    { keys[14], "Доступне оновлення: v{version}, завантажити" },
    { keys[15], "Останній випуск: v{version}, завантажити" },
    { keys[16], "Завантажити" },
}};

// Russian
constexpr std::array<TranslationPair, 17> ru {{
    { keys[0], "{product} {version} ({format}). Нажмите, чтобы проверить обновления" },
    { keys[1], "Проверить обновления" },
    { keys[2], "Автоматически, раз в день" },
    { keys[3], "Запрашивает у GitHub последний выпуск. Нам ничего не отправляется." },
    { keys[4], "Запрос уходит на github.com, который видит ваш IP-адрес, а также название и версию этого продукта. До производителя ничего не доходит, а версии сравниваются здесь, на вашем компьютере." },
    { keys[5], "Запрашивает у {site} последний выпуск." },
    { keys[6], "Запрос уходит на {site}, сайт производителя, который видит ваш IP-адрес, а также название и версию этого продукта. Больше ничего не отправляется, а версии сравниваются здесь, на вашем компьютере." },
    { keys[7], "Нравится приложение?" },
    { keys[8], "Закрыть" },
    { keys[9], "Копировать штамп сборки" },
    { keys[10], "скопировано" },
    { keys[11], "Проверка обновлений" },
    { keys[12], "Не удалось проверить (нет сети?)" },
    { keys[13], "Актуальная версия" },
    { keys[14], "Доступно обновление: v{version}, скачать" },
    { keys[15], "Последний выпуск: v{version}, скачать" },
    { keys[16], "Скачать" },
}};

// Czech
constexpr std::array<TranslationPair, 17> cs {{
    { keys[0], "{product} {version} ({format}). Kliknutím otevřeš aktualizace" },
    { keys[1], "Zkontrolovat aktualizace" },
    { keys[2], "Automaticky, jednou denně" },
    { keys[3], "Zeptá se GitHubu na nejnovější verzi. Nám se nic neposílá." },
    { keys[4], "Požadavek jde na github.com, který uvidí tvou IP adresu a název a verzi tohoto produktu. K výrobci se nic nedostane a verze se porovnávají tady, na tvém počítači." },
    { keys[5], "Zeptá se webu {site} na nejnovější verzi." },
    { keys[6], "Požadavek jde na {site}, web výrobce, který uvidí tvou IP adresu a název a verzi tohoto produktu. Nic dalšího se neposílá a verze se porovnávají tady, na tvém počítači." },
    { keys[7], "Líbí se ti aplikace?" },
    { keys[8], "Zavřít" },
    { keys[9], "Kopírovat razítko sestavení" },
    { keys[10], "zkopírováno" },
    { keys[11], "Kontroluji aktualizace" },
    { keys[12], "Nepodařilo se zkontrolovat (offline?)" },
    { keys[13], "Aktuální" },
    { keys[14], "Je dostupná aktualizace: v{version}, stáhnout" },
    { keys[15], "Nejnovější verze: v{version}, stáhnout" },
    { keys[16], "Stáhnout" },
}};

// Spanish
constexpr std::array<TranslationPair, 17> es {{
    { keys[0], "{product} {version} ({format}). Haga clic para ver las actualizaciones" },
    { keys[1], "Buscar actualizaciones" },
    { keys[2], "Automáticamente, una vez al día" },
    { keys[3], "Pregunta a GitHub por la última versión. No se nos envía nada." },
    { keys[4], "La solicitud va a github.com, que ve su dirección IP y el nombre y la versión de este producto. Al fabricante no le llega nada, y las versiones se comparan aquí, en su equipo." },
    { keys[5], "Pregunta a {site} por la última versión." },
    { keys[6], "La solicitud va a {site}, el sitio del fabricante, que ve su dirección IP y el nombre y la versión de este producto. No se envía nada más, y las versiones se comparan aquí, en su equipo." },
    { keys[7], "¿Le gusta la aplicación?" },
    { keys[8], "Cerrar" },
    { keys[9], "Copiar el sello de compilación" },
    { keys[10], "copiado" },
    { keys[11], "Buscando actualizaciones" },
    { keys[12], "No se pudo comprobar (¿sin conexión?)" },
    { keys[13], "Actualizado" },
    { keys[14], "Actualización disponible: v{version}, descargar" },
    { keys[15], "Última versión: v{version}, descargar" },
    { keys[16], "Descargar" },
}};

// French
constexpr std::array<TranslationPair, 17> fr {{
    { keys[0], "{product} {version} ({format}). Cliquez pour les mises à jour" },
    { keys[1], "Rechercher des mises à jour" },
    { keys[2], "Automatiquement, une fois par jour" },
    { keys[3], "Demande à GitHub la dernière version. Rien ne nous est envoyé." },
    { keys[4], "La requête va à github.com, qui voit votre adresse IP ainsi que le nom et la version de ce produit. Rien n'arrive chez l'éditeur, et les versions sont comparées ici, sur votre machine." },
    { keys[5], "Demande à {site} la dernière version." },
    { keys[6], "La requête va à {site}, le site de l'éditeur, qui voit votre adresse IP ainsi que le nom et la version de ce produit. Rien d'autre n'est envoyé, et les versions sont comparées ici, sur votre machine." },
    { keys[7], "L'appli vous plaît ?" },
    { keys[8], "Fermer" },
    { keys[9], "Copier le tampon de build" },
    { keys[10], "copié" },
    { keys[11], "Recherche de mises à jour" },
    { keys[12], "Vérification impossible (hors ligne ?)" },
    { keys[13], "À jour" },
    { keys[14], "Mise à jour disponible : v{version}, télécharger" },
    { keys[15], "Dernière version : v{version}, télécharger" },
    { keys[16], "Télécharger" },
}};

// Italian
constexpr std::array<TranslationPair, 17> it {{
    { keys[0], "{product} {version} ({format}). Clicchi per gli aggiornamenti" },
    { keys[1], "Cercare aggiornamenti" },
    { keys[2], "Automaticamente, una volta al giorno" },
    { keys[3], "Chiede a GitHub l'ultima versione. Non ci viene inviato nulla." },
    { keys[4], "La richiesta va a github.com, che vede il suo indirizzo IP e il nome e la versione di questo prodotto. Al produttore non arriva nulla, e le versioni vengono confrontate qui, sul suo computer." },
    { keys[5], "Chiede a {site} l'ultima versione." },
    { keys[6], "La richiesta va a {site}, il sito del produttore, che vede il suo indirizzo IP e il nome e la versione di questo prodotto. Non viene inviato nient'altro, e le versioni vengono confrontate qui, sul suo computer." },
    { keys[7], "Le piace l'app?" },
    { keys[8], "Chiudere" },
    { keys[9], "Copiare il timbro di build" },
    { keys[10], "copiato" },
    { keys[11], "Ricerca aggiornamenti in corso" },
    { keys[12], "Verifica non riuscita (offline?)" },
    { keys[13], "Aggiornato" },
    { keys[14], "Aggiornamento disponibile: v{version}, scaricare" },
    { keys[15], "Ultima versione: v{version}, scaricare" },
    { keys[16], "Scaricare" },
}};

// Polish
constexpr std::array<TranslationPair, 17> pl {{
    { keys[0], "{product} {version} ({format}). Kliknij, aby zobaczyć aktualizacje" },
    { keys[1], "Sprawdź aktualizacje" },
    { keys[2], "Automatycznie, raz dziennie" },
    { keys[3], "Pyta GitHub o najnowszą wersję. Nic nie trafia do nas." },
    { keys[4], "Zapytanie trafia do github.com, który widzi twój adres IP oraz nazwę i wersję tego produktu. Do twórcy nic nie trafia, a wersje są porównywane tutaj, na twoim komputerze." },
    { keys[5], "Pyta stronę {site} o najnowszą wersję." },
    { keys[6], "Zapytanie trafia do {site}, strony twórcy, która widzi twój adres IP oraz nazwę i wersję tego produktu. Nic więcej nie jest wysyłane, a wersje są porównywane tutaj, na twoim komputerze." },
    { keys[7], "Podoba ci się aplikacja?" },
    { keys[8], "Zamknij" },
    { keys[9], "Kopiuj stempel kompilacji" },
    { keys[10], "skopiowano" },
    { keys[11], "Sprawdzam aktualizacje" },
    { keys[12], "Nie udało się sprawdzić (offline?)" },
    { keys[13], "Aktualna wersja" },
    { keys[14], "Dostępna aktualizacja: v{version}, pobierz" },
    { keys[15], "Najnowsze wydanie: v{version}, pobierz" },
    { keys[16], "Pobierz" },
}};

// Portuguese
constexpr std::array<TranslationPair, 17> pt {{
    { keys[0], "{product} {version} ({format}). Clique para ver as atualizações" },
    { keys[1], "Procurar atualizações" },
    { keys[2], "Automaticamente, uma vez por dia" },
    { keys[3], "Pergunta ao GitHub qual é a versão mais recente. Nada é enviado para nós." },
    { keys[4], "A solicitação vai para o github.com, que vê seu endereço IP e o nome e a versão deste produto. Nada chega ao fabricante, e as versões são comparadas aqui, no seu computador." },
    { keys[5], "Pergunta ao {site} qual é a versão mais recente." },
    { keys[6], "A solicitação vai para o {site}, o site do fabricante, que vê seu endereço IP e o nome e a versão deste produto. Nada mais é enviado, e as versões são comparadas aqui, no seu computador." },
    { keys[7], "Curtiu o app?" },
    { keys[8], "Fechar" },
    { keys[9], "Copiar o carimbo da build" },
    { keys[10], "copiado" },
    { keys[11], "Procurando atualizações" },
    { keys[12], "Não foi possível verificar (offline?)" },
    { keys[13], "Atualizado" },
    { keys[14], "Atualização disponível: v{version}, baixar" },
    { keys[15], "Versão mais recente: v{version}, baixar" },
    { keys[16], "Baixar" },
}};

// Romanian
constexpr std::array<TranslationPair, 17> ro {{
    { keys[0], "{product} {version} ({format}). Dă clic pentru actualizări" },
    { keys[1], "Caută actualizări" },
    { keys[2], "Automat, o dată pe zi" },
    { keys[3], "Întreabă GitHub care e cea mai nouă versiune. Nu ni se trimite nimic." },
    { keys[4], "Cererea ajunge la github.com, care îți vede adresa IP și numele și versiunea acestui produs. La producător nu ajunge nimic, iar versiunile sunt comparate aici, pe calculatorul tău." },
    { keys[5], "Întreabă {site} care e cea mai nouă versiune." },
    { keys[6], "Cererea ajunge la {site}, site-ul producătorului, care îți vede adresa IP și numele și versiunea acestui produs. Nu se trimite nimic altceva, iar versiunile sunt comparate aici, pe calculatorul tău." },
    { keys[7], "Îți place aplicația?" },
    { keys[8], "Închide" },
    { keys[9], "Copiază ștampila de build" },
    { keys[10], "copiat" },
    { keys[11], "Se caută actualizări" },
    { keys[12], "Verificarea a eșuat (offline?)" },
    { keys[13], "La zi" },
    { keys[14], "Actualizare disponibilă: v{version}, descarcă" },
    { keys[15], "Cea mai nouă versiune: v{version}, descarcă" },
    { keys[16], "Descarcă" },
}};

// Turkish
constexpr std::array<TranslationPair, 17> tr {{
    { keys[0], "{product} {version} ({format}). Güncellemeler için tıkla" },
    { keys[1], "Güncellemeleri denetle" },
    { keys[2], "Otomatik, günde bir kez" },
    { keys[3], "GitHub'a en son sürümü sorar. Bize hiçbir şey gönderilmez." },
    { keys[4], "İstek github.com'a gider; GitHub IP adresini ve bu ürünün adını ve sürümünü görür. Üreticiye hiçbir şey ulaşmaz, sürümler burada, senin bilgisayarında karşılaştırılır." },
    { keys[5], "En son sürümü {site} sitesine sorar." },
    { keys[6], "İstek üreticinin sitesi {site} adresine gider; site IP adresini ve bu ürünün adını ve sürümünü görür. Başka hiçbir şey gönderilmez, sürümler burada, senin bilgisayarında karşılaştırılır." },
    { keys[7], "Uygulamayı beğendin mi?" },
    { keys[8], "Kapat" },
    { keys[9], "Derleme damgasını kopyala" },
    { keys[10], "kopyalandı" },
    { keys[11], "Güncellemeler denetleniyor" },
    { keys[12], "Denetlenemedi (çevrimdışı mı?)" },
    { keys[13], "Güncel" },
    { keys[14], "Güncelleme var: v{version}, indir" },
    { keys[15], "En son sürüm: v{version}, indir" },
    { keys[16], "İndir" },
}};

// The language arrays must be declared before this table, since a row's span takes an array's
// address and length. Codes are lower case without a region because `languageForDisplayLanguage`
// cuts and lower-cases before it searches: "pt-BR" arrives as "pt", and a row named "pt-BR" would
// never be found that way. The empty span of "en" makes `translateTo` give back the text it was
// passed. The size must equal the number of rows: with one row too few, the last element would
// have an empty code, and an empty display language would match it and not fall back to "en".
constexpr std::array<Language, 12> table {{
    { "en", {} },
    { "de", de },
    { "uk", uk },
    { "ru", ru },
    { "cs", cs },
    { "es", es },
    { "fr", fr },
    { "it", it },
    { "pl", pl },
    { "pt", pt },
    { "ro", ro },
    { "tr", tr },
}};
} // namespace

// Lends out the key list itself, so that a caller can walk it beside a language's pairs: index n
// here and pair n of any language except "en" hold the same English text. `translateTo` doesn't
// come through here but compares with the `english` half of the pairs, so a text listed in `keys`
// and paired nowhere would be enumerated by this function and still come back in English. The
// texts are raw: placeholders such as "{version}" are unfilled, and a translation must keep their
// names unchanged, because `fillPlaceholders` leaves a name it isn't given standing in its braces.
std::span<const std::string_view> translationKeys()
{
    // The array converts to a span of 17 elements without copying a text. The span may outlive
    // this call because `keys` is a namespace-scope constant and its views point at string
    // literals, both of which last as long as the program; a local array here would leave the
    // caller with a dangling span. Each view covers a whole literal, so its `data()` is also
    // null-terminated, as the `const char*` parameter of `translate` requires. A key made by
    // cutting a view out of a longer text would lose that.
    return keys;
}

// Gives `findLanguage` the rows it searches from the front. The codes are distinct, so the order
// of rows doesn't affect the result; if two rows shared a code, the first would win and the
// translations of the second would never be reached. An unknown code is dealt with by the callers:
// `languageForDisplayLanguage` turns it into "en", and `translateTo` returns the English text. As
// an example, `translateTo ("de", "Close")` passes over "en", stops at the second row, compares
// its pairs up to index 8 and returns "Schließen".
std::span<const Language> languages()
{
    // `findLanguage` returns the address of a row after this span is gone, so the rows must stay
    // where they are: a table built afresh on each call would leave that pointer dangling. Being
    // constexpr, `table` is filled before any code runs, so a lookup made while other static
    // objects are still being constructed already finds its rows. A row refers to its pairs by
    // pointer and count only, so copying a `Language` copies neither pairs nor texts.
    return table;
}
} // namespace brisquel::appkit::l10n
