/*
 * Holds a fixed table of Spanish, French and German words and a hash lookup over it. all() builds
 * the table on its first call; find() builds its index on its own first call by walking all(), so
 * the table exists before any pointer into it is taken. Neither changes afterwards, which keeps
 * the returned reference and pointers valid until static objects are destroyed at exit. A new word
 * needs only a new row, as the index picks it up by itself.
 */
#include "localcloud/dictionary/common_words.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace CommonWords {

// Each row fills CommonWord in field order. All fields are QString, so two swapped columns still
// compile and show up only as wrong data. Lemmas are lower case even for German nouns ("haus"),
// because find() compares exactly, while plurals and examples keep normal spelling ("Häuser"). The
// {} entries leave gender, article and plural empty for verbs, adjectives and adverbs. The article
// is stored rather than worked out from the gender, since the two can differ: "agua" is feminine
// but takes "el", and "eau" and "ami" both take "l'".
const QList<CommonWord> &all() {
    // clang-format off
    static const QList<CommonWord> words = {
        {u"es"_s, u"casa"_s, u"house"_s, u"noun"_s, u"ˈka.sa"_s, u"KAH-sah"_s, u"A1"_s, u"feminine"_s, u"la"_s, u"casas"_s, u"Mi casa es pequeña."_s, u"My house is small."_s},
        {u"es"_s, u"perro"_s, u"dog"_s, u"noun"_s, u"ˈpe.ro"_s, u"PEH-rroh"_s, u"A1"_s, u"masculine"_s, u"el"_s, u"perros"_s, u"El perro duerme en el sofá."_s, u"The dog sleeps on the sofa."_s},
        {u"es"_s, u"agua"_s, u"water"_s, u"noun"_s, u"ˈa.ɣwa"_s, u"AH-gwah"_s, u"A1"_s, u"feminine"_s, u"el"_s, u"aguas"_s, u"¿Me das un vaso de agua?"_s, u"Can you give me a glass of water?"_s},
        {u"es"_s, u"comer"_s, u"to eat"_s, u"verb"_s, u"koˈmeɾ"_s, u"koh-MEHR"_s, u"A1"_s, {}, {}, {}, u"Vamos a comer a las dos."_s, u"We are going to eat at two."_s},
        {u"es"_s, u"hablar"_s, u"to speak"_s, u"verb"_s, u"aˈβlaɾ"_s, u"ah-BLAHR"_s, u"A1"_s, {}, {}, {}, u"¿Hablas español?"_s, u"Do you speak Spanish?"_s},
        {u"es"_s, u"libro"_s, u"book"_s, u"noun"_s, u"ˈli.βɾo"_s, u"LEE-broh"_s, u"A1"_s, u"masculine"_s, u"el"_s, u"libros"_s, u"Estoy leyendo un libro."_s, u"I am reading a book."_s},
        {u"es"_s, u"ciudad"_s, u"city"_s, u"noun"_s, u"θjuˈðað"_s, u"thyoo-DAHD"_s, u"A1"_s, u"feminine"_s, u"la"_s, u"ciudades"_s, u"La ciudad es muy bonita."_s, u"The city is very pretty."_s},
        {u"es"_s, u"trabajo"_s, u"work"_s, u"noun"_s, u"tɾaˈβa.xo"_s, u"trah-BAH-hoh"_s, u"A2"_s, u"masculine"_s, u"el"_s, u"trabajos"_s, u"Voy al trabajo en bicicleta."_s, u"I go to work by bike."_s},
        {u"es"_s, u"grande"_s, u"big"_s, u"adjective"_s, u"ˈɡɾan.de"_s, u"GRAHN-deh"_s, u"A1"_s, {}, {}, {}, u"Es una mesa grande."_s, u"It is a big table."_s},
        {u"es"_s, u"mañana"_s, u"tomorrow"_s, u"adverb"_s, u"maˈɲa.na"_s, u"mah-NYAH-nah"_s, u"A1"_s, {}, {}, {}, u"Nos vemos mañana."_s, u"See you tomorrow."_s},
        {u"es"_s, u"amigo"_s, u"friend"_s, u"noun"_s, u"aˈmi.ɣo"_s, u"ah-MEE-goh"_s, u"A1"_s, u"masculine"_s, u"el"_s, u"amigos"_s, u"Mi amigo vive en Madrid."_s, u"My friend lives in Madrid."_s},
        {u"es"_s, u"tiempo"_s, u"time; weather"_s, u"noun"_s, u"ˈtjem.po"_s, u"TYEM-poh"_s, u"A2"_s, u"masculine"_s, u"el"_s, u"tiempos"_s, u"No tengo tiempo hoy."_s, u"I have no time today."_s},
        {u"fr"_s, u"maison"_s, u"house"_s, u"noun"_s, u"mɛ.zɔ̃"_s, u"meh-ZOHN"_s, u"A1"_s, u"feminine"_s, u"la"_s, u"maisons"_s, u"La maison est au bout de la rue."_s, u"The house is at the end of the street."_s},
        {u"fr"_s, u"chien"_s, u"dog"_s, u"noun"_s, u"ʃjɛ̃"_s, u"shyeh"_s, u"A1"_s, u"masculine"_s, u"le"_s, u"chiens"_s, u"Le chien aboie."_s, u"The dog is barking."_s},
        {u"fr"_s, u"eau"_s, u"water"_s, u"noun"_s, u"o"_s, u"oh"_s, u"A1"_s, u"feminine"_s, u"l'"_s, u"eaux"_s, u"Je voudrais de l'eau, s'il vous plaît."_s, u"I would like some water, please."_s},
        {u"fr"_s, u"manger"_s, u"to eat"_s, u"verb"_s, u"mɑ̃.ʒe"_s, u"mahn-ZHAY"_s, u"A1"_s, {}, {}, {}, u"Nous mangeons à midi."_s, u"We eat at noon."_s},
        {u"fr"_s, u"parler"_s, u"to speak"_s, u"verb"_s, u"paʁ.le"_s, u"par-LAY"_s, u"A1"_s, {}, {}, {}, u"Tu parles français ?"_s, u"Do you speak French?"_s},
        {u"fr"_s, u"livre"_s, u"book"_s, u"noun"_s, u"livʁ"_s, u"leevr"_s, u"A1"_s, u"masculine"_s, u"le"_s, u"livres"_s, u"Ce livre est passionnant."_s, u"This book is exciting."_s},
        {u"fr"_s, u"ville"_s, u"city"_s, u"noun"_s, u"vil"_s, u"veel"_s, u"A1"_s, u"feminine"_s, u"la"_s, u"villes"_s, u"J'habite dans une grande ville."_s, u"I live in a big city."_s},
        {u"fr"_s, u"travail"_s, u"work"_s, u"noun"_s, u"tʁa.vaj"_s, u"trah-VYE"_s, u"A2"_s, u"masculine"_s, u"le"_s, u"travaux"_s, u"Le travail commence à neuf heures."_s, u"Work starts at nine."_s},
        {u"fr"_s, u"grand"_s, u"big; tall"_s, u"adjective"_s, u"ɡʁɑ̃"_s, u"grahn"_s, u"A1"_s, {}, {}, {}, u"Il est très grand."_s, u"He is very tall."_s},
        {u"fr"_s, u"demain"_s, u"tomorrow"_s, u"adverb"_s, u"də.mɛ̃"_s, u"duh-MEH"_s, u"A1"_s, {}, {}, {}, u"À demain !"_s, u"See you tomorrow!"_s},
        {u"fr"_s, u"ami"_s, u"friend"_s, u"noun"_s, u"a.mi"_s, u"ah-MEE"_s, u"A1"_s, u"masculine"_s, u"l'"_s, u"amis"_s, u"C'est mon meilleur ami."_s, u"He is my best friend."_s},
        {u"fr"_s, u"temps"_s, u"time; weather"_s, u"noun"_s, u"tɑ̃"_s, u"tahn"_s, u"A2"_s, u"masculine"_s, u"le"_s, u"temps"_s, u"Quel temps fait-il ?"_s, u"What is the weather like?"_s},
        {u"de"_s, u"haus"_s, u"house"_s, u"noun"_s, u"haʊ̯s"_s, u"hows"_s, u"A1"_s, u"neuter"_s, u"das"_s, u"Häuser"_s, u"Das Haus ist alt."_s, u"The house is old."_s},
        {u"de"_s, u"hund"_s, u"dog"_s, u"noun"_s, u"hʊnt"_s, u"hoont"_s, u"A1"_s, u"masculine"_s, u"der"_s, u"Hunde"_s, u"Der Hund spielt im Garten."_s, u"The dog is playing in the garden."_s},
        {u"de"_s, u"wasser"_s, u"water"_s, u"noun"_s, u"ˈva.sɐ"_s, u"VAH-ser"_s, u"A1"_s, u"neuter"_s, u"das"_s, u"Wasser"_s, u"Ein Glas Wasser, bitte."_s, u"A glass of water, please."_s},
        {u"de"_s, u"essen"_s, u"to eat"_s, u"verb"_s, u"ˈɛ.sn̩"_s, u"ESS-en"_s, u"A1"_s, {}, {}, {}, u"Wir essen um sieben Uhr."_s, u"We eat at seven o'clock."_s},
        {u"de"_s, u"sprechen"_s, u"to speak"_s, u"verb"_s, u"ˈʃpʁɛ.çn̩"_s, u"SHPREKH-en"_s, u"A1"_s, {}, {}, {}, u"Sprichst du Deutsch?"_s, u"Do you speak German?"_s},
        {u"de"_s, u"buch"_s, u"book"_s, u"noun"_s, u"buːx"_s, u"bookh"_s, u"A1"_s, u"neuter"_s, u"das"_s, u"Bücher"_s, u"Ich lese ein Buch."_s, u"I am reading a book."_s},
        {u"de"_s, u"stadt"_s, u"city"_s, u"noun"_s, u"ʃtat"_s, u"shtaht"_s, u"A1"_s, u"feminine"_s, u"die"_s, u"Städte"_s, u"Die Stadt ist sehr schön."_s, u"The city is very beautiful."_s},
        {u"de"_s, u"arbeit"_s, u"work"_s, u"noun"_s, u"ˈaʁ.baɪ̯t"_s, u"AR-bite"_s, u"A2"_s, u"feminine"_s, u"die"_s, u"Arbeiten"_s, u"Ich fahre mit dem Rad zur Arbeit."_s, u"I cycle to work."_s},
        {u"de"_s, u"groß"_s, u"big; tall"_s, u"adjective"_s, u"ɡʁoːs"_s, u"grohs"_s, u"A1"_s, {}, {}, {}, u"Das Zimmer ist groß."_s, u"The room is big."_s},
        {u"de"_s, u"morgen"_s, u"tomorrow"_s, u"adverb"_s, u"ˈmɔʁ.ɡn̩"_s, u"MOR-gen"_s, u"A1"_s, {}, {}, {}, u"Bis morgen!"_s, u"See you tomorrow!"_s},
        {u"de"_s, u"freund"_s, u"friend"_s, u"noun"_s, u"fʁɔɪ̯nt"_s, u"froynt"_s, u"A1"_s, u"masculine"_s, u"der"_s, u"Freunde"_s, u"Mein Freund wohnt in Hamburg."_s, u"My friend lives in Hamburg."_s},
        {u"de"_s, u"zeit"_s, u"time"_s, u"noun"_s, u"t͡saɪ̯t"_s, u"tsite"_s, u"A2"_s, u"feminine"_s, u"die"_s, u"Zeiten"_s, u"Hast du heute Zeit?"_s, u"Do you have time today?"_s},
        {u"de"_s, u"straße"_s, u"street"_s, u"noun"_s, u"ˈʃtʁaː.sə"_s, u"SHTRAH-seh"_s, u"A1"_s, u"feminine"_s, u"die"_s, u"Straßen"_s, u"Die Straße ist lang."_s, u"The street is long."_s},
    };
    // clang-format on
    return words;
}

// Matches language and lemma exactly, without trimming or changing case: "de" with "haus" finds
// the row, "Haus" gives nullptr. Callers therefore have to lower-case the word first and check the
// result. The returned pointer belongs to the static table and must not be deleted.
const CommonWord *find(const QString &language, const QString &lemma) {
    // The lambda runs once, on the first call. C++ guards the initialization of a local static, so
    // threads calling at the same time wait for the finished index; after that it is only read and
    // needs no lock.
    static const QHash<QString, const CommonWord *> index = [] {
        QHash<QString, const CommonWord *> byKey;
        // The loop variable has to stay a reference: &word must be the address of the row in the
        // static list, and with a copy it would dangle after each round. The language is part of
        // the key ("fr/livre"), so the same spelling in two languages stays apart. insert()
        // replaces an existing key, so if two rows shared language and lemma, the later one would
        // be found and the earlier one would remain visible only through all().
        for (const CommonWord &word : all()) byKey.insert(word.language + u'/' + word.lemma, &word);
        return byKey;
    }();
    // The lookup uses value(), which adds nothing for an unknown key, so the index keeps its size
    // whatever is asked.
    return index.value(language + u'/' + lemma, nullptr);
}

}  // namespace CommonWords
