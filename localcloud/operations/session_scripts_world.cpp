/*
 * Supplies fixed listening dialogues and reading articles in Italian, Portuguese, Russian, Greek,
 * Albanian, Arabic, Japanese and Chinese, one of each per language. The two accessors share no
 * state: each builds its list on the first call and hands out a reference to that same list
 * afterwards. A record is found by its language code, for example through pickInLanguage, and
 * carries its questions with it. Inside a record the parts refer to each other by position: a turn
 * names its speaker by number and a question its right answer by index, so the order of the
 * entries carries meaning.
 */
#include "localcloud/operations/session_scripts.h"

using namespace Qt::StringLiterals;

namespace localcloud::SessionScripts {

// clang-format off
const QList<ListeningScript> &worldListeningScripts() {
    // Values fill the structs by position: language, topic, title, speakers, then sections with
    // their title, turns and questions. Several neighbours are plain strings, so swapping topic
    // and title would still compile. A turn's number also fits the order of the speakers list: in
    // the first script 0 is Giulia and 1 is Marco, so reordering the names would give the lines to
    // the wrong person. correctIndex counts from 0: in "Ordinare" the 1 means "Un cappuccino e un
    // cornetto". An option inserted before the right one needs that index raised by one.
    static const QList<ListeningScript> scripts = {
{u"it"_s, u"cafe"_s, u"Al bar"_s, {u"Giulia"_s, u"Marco"_s}, {
  {u"Ordinare"_s, {
     {1, u"Buongiorno! Cosa le preparo?"_s},
     {0, u"Un cappuccino e un cornetto alla crema, per favore."_s},
     {1, u"Al banco o al tavolo?"_s},
     {0, u"Al banco, grazie. Vado di fretta."_s}},
   {{u"Che cosa ordina Giulia?"_s, {u"Un tè"_s, u"Un cappuccino e un cornetto"_s, u"Una spremuta"_s}, 1,
     u"Chiede un cappuccino e un cornetto alla crema."_s}}},
  {u"Pagare"_s, {
     {0, u"Quanto le devo?"_s},
     {1, u"Sono due euro e cinquanta."_s},
     {0, u"Ecco a lei. Buona giornata!"_s}},
   {{u"Quanto paga Giulia?"_s, {u"Due euro e cinquanta"_s, u"Tre euro"_s, u"Un euro"_s}, 0,
     u"Marco dice due euro e cinquanta."_s}}}}},
{u"pt"_s, u"market"_s, u"Na feira"_s, {u"Ana"_s, u"Pedro"_s}, {
  {u"Escolher a fruta"_s, {
     {0, u"Bom dia! As laranjas são doces?"_s},
     {1, u"São muito doces. Chegaram hoje do Algarve."_s},
     {0, u"Então quero dois quilos, por favor."_s}},
   {{u"De onde vêm as laranjas?"_s, {u"Do Porto"_s, u"Do Algarve"_s, u"De Espanha"_s}, 1,
     u"Pedro diz que chegaram do Algarve."_s}}},
  {u"Pagar"_s, {
     {1, u"São três euros, se faz favor."_s},
     {0, u"Aqui tem. Obrigada e até para a semana!"_s}},
   {{u"Quanto custam as laranjas?"_s, {u"Dois euros"_s, u"Três euros"_s, u"Cinco euros"_s}, 1,
     u"Pedro diz que são três euros."_s}}}}},
{u"ru"_s, u"travel"_s, u"На вокзале"_s, {u"Ольга"_s, u"Иван"_s}, {
  {u"Билет"_s, {
     {0, u"Здравствуйте! Мне нужен билет до Казани."_s},
     {1, u"На какое число?"_s},
     {0, u"На пятницу, на утренний поезд."_s}},
   {{u"Куда едет Ольга?"_s, {u"В Москву"_s, u"В Казань"_s, u"В Сочи"_s}, 1,
     u"Она просит билет до Казани."_s}}},
  {u"Платформа"_s, {
     {1, u"Поезд отправляется в восемь часов со второй платформы."_s},
     {0, u"Спасибо большое!"_s}},
   {{u"С какой платформы отправляется поезд?"_s, {u"С первой"_s, u"Со второй"_s, u"С третьей"_s}, 1,
     u"Иван говорит, что со второй платформы."_s}}}}},
{u"el"_s, u"restaurant"_s, u"Στην ταβέρνα"_s, {u"Μαρία"_s, u"Νίκος"_s}, {
  {u"Η παραγγελία"_s, {
     {1, u"Καλησπέρα! Τι θα πάρετε;"_s},
     {0, u"Μια χωριάτικη σαλάτα και ψάρι, παρακαλώ."_s},
     {1, u"Θέλετε και κρασί;"_s},
     {0, u"Όχι, ένα νερό, ευχαριστώ."_s}},
   {{u"Τι θα πιει η Μαρία;"_s, {u"Κρασί"_s, u"Νερό"_s, u"Καφέ"_s}, 1,
     u"Ζητάει ένα νερό."_s}}},
  {u"Ο λογαριασμός"_s, {
     {0, u"Τον λογαριασμό, παρακαλώ."_s},
     {1, u"Αμέσως. Είναι δεκαοχτώ ευρώ."_s}},
   {{u"Πόσο κοστίζει το φαγητό;"_s, {u"Δεκαοχτώ ευρώ"_s, u"Οκτώ ευρώ"_s, u"Είκοσι ευρώ"_s}, 0,
     u"Ο Νίκος λέει δεκαοχτώ ευρώ."_s}}}}},
{u"sq"_s, u"directions"_s, u"Në qytet"_s, {u"Elira"_s, u"Arben"_s}, {
  {u"Ku është muzeu?"_s, {
     {0, u"Më falni, ku është muzeu kombëtar?"_s},
     {1, u"Është në sheshin Skënderbej, afër kullës së sahatit."_s},
     {0, u"A është larg?"_s},
     {1, u"Jo, vetëm pesë minuta në këmbë."_s}},
   {{u"Sa larg është muzeu?"_s, {u"Pesë minuta"_s, u"Një orë"_s, u"Dhjetë kilometra"_s}, 0,
     u"Arbeni thotë pesë minuta në këmbë."_s}}},
  {u"Orari"_s, {
     {0, u"Kur mbyllet muzeu?"_s},
     {1, u"Mbyllet në orën shtatë të mbrëmjes."_s}},
   {{u"Kur mbyllet muzeu?"_s, {u"Në orën pesë"_s, u"Në orën shtatë"_s, u"Në mesnatë"_s}, 1,
     u"Mbyllet në orën shtatë."_s}}}}},
{u"ar"_s, u"market"_s, u"في السوق"_s, {u"ليلى"_s, u"كريم"_s}, {
  {u"شراء الخبز"_s, {
     {0, u"صباح الخير، هل عندك خبز طازج؟"_s},
     {1, u"نعم، خبزناه هذا الصباح."_s},
     {0, u"أريد ثلاثة أرغفة من فضلك."_s}},
   {{u"كم رغيفا تريد ليلى؟"_s, {u"رغيفا واحدا"_s, u"ثلاثة أرغفة"_s, u"خمسة أرغفة"_s}, 1,
     u"طلبت ثلاثة أرغفة."_s}}},
  {u"الدفع"_s, {
     {1, u"السعر عشرة دراهم."_s},
     {0, u"تفضل، شكرا جزيلا."_s}},
   {{u"كم السعر؟"_s, {u"خمسة دراهم"_s, u"عشرة دراهم"_s, u"عشرون درهما"_s}, 1,
     u"قال كريم إن السعر عشرة دراهم."_s}}}}},
{u"ja"_s, u"station"_s, u"駅で"_s, {u"さくら"_s, u"けんた"_s}, {
  {u"切符を買う"_s, {
     {0, u"すみません、京都までの切符をください。"_s},
     {1, u"片道ですか、往復ですか。"_s},
     {0, u"往復でお願いします。"_s}},
   {{u"さくらさんはどこへ行きますか。"_s, {u"大阪"_s, u"京都"_s, u"東京"_s}, 1,
     u"京都までの切符を買います。"_s}}},
  {u"ホーム"_s, {
     {1, u"電車は三番線から十時に出ます。"_s},
     {0, u"ありがとうございます。"_s}},
   {{u"電車は何番線から出ますか。"_s, {u"一番線"_s, u"三番線"_s, u"五番線"_s}, 1,
     u"三番線から出ます。"_s}}}}},
{u"zh"_s, u"restaurant"_s, u"在饭馆"_s, {u"小红"_s, u"小明"_s}, {
  {u"点菜"_s, {
     {1, u"你好，你们想吃什么？"_s},
     {0, u"我们要一个宫保鸡丁和两碗米饭。"_s},
     {1, u"要喝点什么吗？"_s},
     {0, u"来一壶绿茶吧。"_s}},
   {{u"她们要喝什么？"_s, {u"咖啡"_s, u"绿茶"_s, u"啤酒"_s}, 1,
     u"她说来一壶绿茶。"_s}}},
  {u"买单"_s, {
     {0, u"服务员，买单。"_s},
     {1, u"一共六十八块。"_s}},
   {{u"一共多少钱？"_s, {u"六十八块"_s, u"八十六块"_s, u"十八块"_s}, 0,
     u"服务员说一共六十八块。"_s}}}}},
    };
    // The list lives until the program's static objects are destroyed, so an item reference that
    // pickInLanguage takes from it stays usable after the call. Each language occurs once here,
    // which makes the candidate count 1, and a remainder by 1 is 0: every id of a language gets
    // the same script. With a second "it" script the count would be 2, and Italian ids would split
    // by whether their hash is even or odd, so some existing ids would change their script.
    return scripts;
}

// Articles follow the same pattern as the scripts, but the text is one string instead of turns.
// Adjacent literals are joined by the compiler before the _s suffix applies, so each piece must
// carry its own trailing space where the language uses one: "uova e " needs it, while the Japanese
// and Chinese pieces do not. The "\n\n" inside a piece is the paragraph break.
// SessionContent::wordCount splits at whitespace only, so the Japanese article, whose only
// whitespace is that break, would count as 2 words.
const QList<ReadingArticle> &worldReadingArticles() {
    // The order is language, topic, title, content, questions. Options, correctIndex and
    // explanation all depend on the wording of content, so an edit to the text must be carried
    // through to them. The last Chinese question is the reverse of the others: it asks which
    // activity is not in the text, and index 2, swimming, is right only while content leaves
    // swimming out. The text is written directly in its own script, so the compiler must read the
    // file in the encoding it is saved in.
    static const QList<ReadingArticle> articles = {
{u"it"_s, u"food"_s, u"La pasta fatta in casa"_s,
 u"In molte famiglie italiane la domenica si prepara la pasta fatta in casa. Bastano farina, uova e "
 u"un po' di pazienza.\n\nI nonni insegnano ai nipoti come stendere l'impasto con il mattarello. Poi "
 u"tutti si siedono a tavola insieme e il pranzo dura fino al pomeriggio."_s,
 {{u"Quando si prepara la pasta fatta in casa?"_s, {u"Il lunedì"_s, u"La domenica"_s, u"Ogni sera"_s}, 1,
   u"Il testo dice la domenica."_s},
  {u"Che cosa serve per la pasta?"_s, {u"Farina e uova"_s, u"Riso e latte"_s, u"Pane e burro"_s}, 0,
   u"Bastano farina, uova e pazienza."_s},
  {u"Chi insegna ai nipoti?"_s, {u"Gli amici"_s, u"I nonni"_s, u"Il cuoco"_s}, 1,
   u"Sono i nonni a insegnare."_s}}},
{u"pt"_s, u"city"_s, u"Os elétricos de Lisboa"_s,
 u"Os elétricos amarelos são um símbolo de Lisboa. O mais famoso é o vinte e oito, que passa pelos "
 u"bairros antigos da cidade.\n\nDe manhã leva moradores para o trabalho e à tarde enche-se de "
 u"turistas. As ruas são tão estreitas que às vezes o elétrico quase toca nas casas."_s,
 {{u"De que cor são os elétricos?"_s, {u"Azuis"_s, u"Amarelos"_s, u"Verdes"_s}, 1,
   u"O texto fala dos elétricos amarelos."_s},
  {u"Qual é o elétrico mais famoso?"_s, {u"O vinte e oito"_s, u"O doze"_s, u"O quinze"_s}, 0,
   u"O mais famoso é o vinte e oito."_s},
  {u"Quem usa o elétrico à tarde?"_s, {u"Só estudantes"_s, u"Muitos turistas"_s, u"Ninguém"_s}, 1,
   u"À tarde enche-se de turistas."_s}}},
{u"ru"_s, u"seasons"_s, u"Зима в Москве"_s,
 u"Зима в Москве длинная и холодная. Снег часто лежит с ноября до марта.\n\nНо москвичи любят "
 u"зиму. Они катаются на коньках в парках, пьют горячий чай и гуляют по украшенным улицам. Самый "
 u"любимый праздник — Новый год."_s,
 {{u"Какая зима в Москве?"_s, {u"Короткая и тёплая"_s, u"Длинная и холодная"_s, u"Без снега"_s}, 1,
   u"В тексте сказано, что зима длинная и холодная."_s},
  {u"Что делают москвичи в парках?"_s, {u"Катаются на коньках"_s, u"Плавают"_s, u"Играют в теннис"_s}, 0,
   u"Они катаются на коньках."_s},
  {u"Какой праздник самый любимый?"_s, {u"День рождения"_s, u"Новый год"_s, u"Пасха"_s}, 1,
   u"Самый любимый праздник — Новый год."_s}}},
{u"el"_s, u"islands"_s, u"Ένα νησί το καλοκαίρι"_s,
 u"Κάθε καλοκαίρι πολλοί Αθηναίοι πηγαίνουν στα νησιά. Παίρνουν το πλοίο από τον Πειραιά νωρίς το "
 u"πρωί.\n\nΣτο νησί κολυμπούν στη θάλασσα, τρώνε φρέσκο ψάρι και ξεκουράζονται. Το βράδυ κάθονται "
 u"στο λιμάνι και βλέπουν το ηλιοβασίλεμα."_s,
 {{u"Από πού φεύγει το πλοίο;"_s, {u"Από τον Πειραιά"_s, u"Από τη Θεσσαλονίκη"_s, u"Από την Κρήτη"_s}, 0,
   u"Παίρνουν το πλοίο από τον Πειραιά."_s},
  {u"Τι τρώνε στο νησί;"_s, {u"Κρέας"_s, u"Φρέσκο ψάρι"_s, u"Πίτσα"_s}, 1,
   u"Τρώνε φρέσκο ψάρι."_s},
  {u"Τι κάνουν το βράδυ;"_s, {u"Δουλεύουν"_s, u"Βλέπουν το ηλιοβασίλεμα"_s, u"Κοιμούνται νωρίς"_s}, 1,
   u"Κάθονται στο λιμάνι και βλέπουν το ηλιοβασίλεμα."_s}}},
{u"sq"_s, u"nature"_s, u"Bregdeti shqiptar"_s,
 u"Shqipëria ka një bregdet të gjatë me plazhe të bukura. Në jug deti është i kaltër dhe shumë i "
 u"pastër.\n\nNë verë familjet shkojnë në plazh dhe hanë peshk të freskët. Në mbrëmje ecin në "
 u"shëtitore dhe hanë akullore."_s,
 {{u"Si është deti në jug?"_s, {u"I kaltër dhe i pastër"_s, u"I ftohtë dhe i errët"_s, u"I ndotur"_s}, 0,
   u"Teksti thotë se është i kaltër dhe i pastër."_s},
  {u"Çfarë hanë familjet në plazh?"_s, {u"Mish"_s, u"Peshk të freskët"_s, u"Pica"_s}, 1,
   u"Hanë peshk të freskët."_s},
  {u"Çfarë bëjnë në mbrëmje?"_s, {u"Flenë"_s, u"Ecin në shëtitore"_s, u"Punojnë"_s}, 1,
   u"Ecin në shëtitore dhe hanë akullore."_s}}},
{u"ar"_s, u"habits"_s, u"القهوة العربية"_s,
 u"القهوة العربية جزء مهم من الضيافة. يقدمها صاحب البيت للضيوف في فناجين صغيرة.\n\nتحضر القهوة "
 u"مع الهيل، وتقدم غالبا مع التمر. يشرب الضيف فنجانا أو فنجانين ثم يهز الفنجان ليقول إنه اكتفى."_s,
 {{u"كيف تقدم القهوة العربية؟"_s, {u"في أكواب كبيرة"_s, u"في فناجين صغيرة"_s, u"في زجاجات"_s}, 1,
   u"تقدم في فناجين صغيرة."_s},
  {u"ماذا يقدم مع القهوة؟"_s, {u"التمر"_s, u"الخبز"_s, u"الجبن"_s}, 0,
   u"تقدم غالبا مع التمر."_s},
  {u"ماذا يفعل الضيف عندما يكتفي؟"_s, {u"يغادر"_s, u"يهز الفنجان"_s, u"يطلب الماء"_s}, 1,
   u"يهز الفنجان ليقول إنه اكتفى."_s}}},
{u"ja"_s, u"seasons"_s, u"日本の春"_s,
 u"日本の春といえば桜です。三月の終わりから四月の初めに、たくさんの桜が咲きます。\n\n人々は公園で"
 u"お花見をします。家族や友だちと桜の木の下でお弁当を食べて、写真をとります。"_s,
 {{u"桜はいつ咲きますか。"_s, {u"一月"_s, u"三月の終わりから四月の初め"_s, u"八月"_s}, 1,
   u"三月の終わりから四月の初めに咲きます。"_s},
  {u"お花見はどこでしますか。"_s, {u"公園で"_s, u"学校で"_s, u"駅で"_s}, 0,
   u"人々は公園でお花見をします。"_s},
  {u"桜の木の下で何を食べますか。"_s, {u"ラーメン"_s, u"お弁当"_s, u"ケーキ"_s}, 1,
   u"お弁当を食べます。"_s}}},
{u"zh"_s, u"habits"_s, u"公园里的早晨"_s,
 u"在中国的城市里，很多老人早上六点就去公园。有的人打太极拳，有的人跳舞，还有的人唱歌。\n\n"
 u"锻炼以后，他们一起喝茶聊天。很多人说，这是一天中最快乐的时候。"_s,
 {{u"老人几点去公园？"_s, {u"早上六点"_s, u"中午十二点"_s, u"晚上八点"_s}, 0,
   u"很多老人早上六点就去公园。"_s},
  {u"锻炼以后他们做什么？"_s, {u"去上班"_s, u"喝茶聊天"_s, u"睡觉"_s}, 1,
   u"他们一起喝茶聊天。"_s},
  {u"哪个不是文中提到的活动？"_s, {u"打太极拳"_s, u"跳舞"_s, u"游泳"_s}, 2,
   u"文中没有提到游泳。"_s}}},
    };
    // There is no entry for es, fr, de or en, although hasSessionsIn accepts them. pickInLanguage
    // on this list alone would find 0 candidates for those codes and take a remainder by zero, so
    // the list it searches must also hold content for them. The same goes for removing a language
    // here: its code must leave hasSessionsIn too, or have content elsewhere. A code added to
    // hasSessionsIn likewise needs both a script and an article.
    return articles;
}
// clang-format on

}  // namespace localcloud::SessionScripts
