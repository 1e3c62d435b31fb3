#!/usr/bin/env python3
"""Generates the key-data file shipped with TIVOR qualitativ (resources/keydata.dat)
and the small key-data fixture for tests (tests/data/keydata-small.dat).

Both files are XML in ISO-8859-1: umlauts, degree, micro and superscript signs are written
as single Latin-1 bytes, never as character references.

Usage: scripts/gen-keydata.py            (writes both files below the project root)
       scripts/gen-keydata.py --check    (only compares the generated text with the files)
"""
import os
import sys
from xml.sax.saxutils import quoteattr

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# ---------------------------------------------------------------------------------------------
# Key data shipped with the program
# ---------------------------------------------------------------------------------------------

KEY_ROOT = {"Version": "2024.2", "DB_Instance": "WDBPROD", "Datum": "15.11.2024"}

# Occasion of the examination; codes at most 5 characters (exchange header field).
UE_ANLASS = [
    ("MU", "Mindestuntersuchung (Routineuntersuchung)"),
    ("UU", "Umfassende Untersuchung (Volluntersuchung)"),
    ("NU", "Nachuntersuchung nach Grenzwertüberschreitung"),
    ("EU", "Eigenüberwachung"),
    ("FU", "Fremdüberwachung"),
    ("BU", "Behördliche Überprüfung"),
    ("BS", "Beweissicherung"),
    ("IB", "Inbetriebnahme / Abnahmeprüfung"),
    ("AU", "Anlassbezogene Untersuchung (Störfall, Beschwerde)"),
    ("GZUEV", "Gewässerzustandsüberwachung (GZÜV)"),
    ("SU", "Sonderuntersuchung"),
]

# Laboratories; codes exactly 3 characters (exchange field "Labor - ID:"), names at most 50.
LABOR = [
    ("101", "Landeslabor für Umwelt- und Wasseranalytik"),
    ("102", "Institut für Hygiene und Mikrobiologie"),
    ("110", "Hydrolab Wasseranalytik GmbH"),
    ("115", "Umweltlabor Dr. Berger und Partner"),
    ("120", "Chemisch-technisches Labor Dr. Huber KG"),
    ("130", "Wasserlabor der Stadtwerke"),
    ("140", "Betriebslabor Abwasserverband Unteres Tal"),
    ("150", "Umweltanalytik Mayr GmbH"),
    ("160", "Technisches Büro für Chemie Dr. Wallner"),
    ("170", "Limnologisches Labor Dr. Gruber"),
    ("180", "Analytikzentrum Süd GmbH"),
    ("190", "Biotest Labor für Mikrobiologie GmbH"),
    ("210", "Prüfstelle für Deponie- und Sickerwasser"),
    ("999", "Sonstiges Labor (nicht gelistet)"),
]

# Recipients; the header field shows and stores the text, and the exchange text carries it in
# its "Empfänger:" line, so a text is at most 50 characters long.
EMPFAENGER = [
    ("LR-WW", "Amt der Landesregierung, Abt. Wasserwirtschaft"),
    ("LR-UM", "Amt der Landesregierung, Abt. Umweltschutz"),
    ("LR-LM", "Amt der Landesregierung, Lebensmittelaufsicht"),
    ("LR-SI", "Amt der Landesreg., Abt. Siedlungswasserwirtschaft"),
    ("BH", "Bezirkshauptmannschaft, Wasserrechtsbehörde"),
    ("MAG", "Magistrat, Wasserrechtsbehörde"),
    ("GEM", "Gemeinde (Wasserversorgung)"),
    ("ABV", "Abwasserverband"),
    ("UBA", "Umweltbundesamt"),
]

# Kinds of sampling; codes exactly one character (exchange P line).
PROBENGEWINNUNG = [
    ("S", "Stichprobe"),
    ("Q", "Qualifizierte Stichprobe"),
    ("2", "2-Stunden-Mischprobe"),
    ("Z", "24-Stunden-Mischprobe, zeitproportional"),
    ("D", "24-Stunden-Mischprobe, durchflussproportional"),
    ("V", "Mischprobe, volumenproportional"),
    ("P", "Pumpprobe (nach Abpumpen)"),
    ("B", "Schöpfprobe mit Bailer"),
    ("O", "Schöpfprobe"),
    ("H", "Zapfprobe an der Entnahmearmatur"),
    ("T", "Tiefenprobe"),
]

# Pretreatments; codes at most one character; "X" is the exchange text's mark for "none",
# so it is never a code; the entry with the empty code stands for no pretreatment.
PROBENVORBEHANDLUNG = [
    ("", "ohne Vorbehandlung"),
    ("A", "abgesetzt (2 h)"),
    ("D", "dekantiert"),
    ("F", "filtriert (Membranfilter 0,45 µm)"),
    ("G", "filtriert (Glasfaserfilter)"),
    ("H", "homogenisiert"),
    ("K", "Königswasseraufschluss"),
    ("M", "Mikrowellendruckaufschluss"),
    ("N", "mit Salpetersäure stabilisiert"),
    ("U", "UV-Aufschluss"),
    ("Z", "zentrifugiert"),
]

# Parameters: (number, name with unit in brackets). Number ranges:
#   0001-0099 general and physico-chemical     0500-0549 nutrients
#   0100-0199 sum parameters                   0600-0699 halogenated hydrocarbons (LHKW)
#   0200-0299 anions and acid/base capacities  0700-0749 BTEX and other aromatics
#   0300-0399 cations                          0750-0799 PAK
#   0400-0499 metals and metalloids            0800-0999 pesticides (PSM) and metabolites
#   1000-1099 sensory findings and findings at the sampling site (sub-keys)
#   1100-1199 further organic substances      1200-1249 microbiology
#   1250-1299 radioactivity                    1300-1349 sludge, toxicity, waste-water plant
PARAMETER = [
    # general, physico-chemical
    ("0001", "Temperatur Wasser [°C]"),
    ("0002", "Temperatur Luft [°C]"),
    ("0003", "Temperatur bei pH-Messung [°C]"),
    ("0005", "pH-Wert [-]"),
    ("0006", "pH-Wert bei Labortemperatur [-]"),
    ("0007", "pH-Wert nach Calcitsättigung [-]"),
    ("0010", "Elektrische Leitfähigkeit bei 25 °C [µS/cm]"),
    ("0011", "Elektrische Leitfähigkeit bei 20 °C [µS/cm]"),
    ("0012", "Elektrische Leitfähigkeit bei 25 °C [mS/m]"),
    ("0015", "Sauerstoff, gelöst [mg/l]"),
    ("0016", "Sauerstoffsättigung [%]"),
    ("0017", "Sauerstoffzehrung nach 48 h [mg/l]"),
    ("0018", "Redoxspannung [mV]"),
    ("0019", "Redoxspannung bezogen auf Standardwasserstoffelektrode [mV]"),
    ("0020", "Spektraler Absorptionskoeffizient 436 nm [1/m]"),
    ("0021", "Spektraler Absorptionskoeffizient 254 nm [1/m]"),
    ("0022", "Spektraler Absorptionskoeffizient 525 nm [1/m]"),
    ("0023", "Spektraler Absorptionskoeffizient 620 nm [1/m]"),
    ("0024", "UV-Transmission 254 nm [%]"),
    ("0030", "Abdampfrückstand [mg/l]"),
    ("0031", "Glührückstand des Abdampfrückstands [mg/l]"),
    ("0032", "Gesamttrockenrückstand [mg/l]"),
    ("0035", "Abfiltrierbare Stoffe [mg/l]"),
    ("0036", "Absetzbare Stoffe [ml/l]"),
    ("0037", "Glühverlust der abfiltrierbaren Stoffe [mg/l]"),
    ("0040", "Gesamthärte [°dH]"),
    ("0041", "Gesamthärte [mmol/l]"),
    ("0042", "Karbonathärte [°dH]"),
    ("0043", "Nichtkarbonathärte [°dH]"),
    ("0045", "Calcitlösekapazität [mg/l]"),
    ("0046", "Sättigungsindex Calcit [-]"),
    ("0047", "Kohlenstoffdioxid, frei [mg/l]"),
    ("0048", "Kohlenstoffdioxid, zugehörig [mg/l]"),
    ("0049", "Kohlenstoffdioxid, aggressiv [mg/l]"),
    ("0050", "Durchfluss [l/s]"),
    ("0051", "Abwassermenge [m³/d]"),
    ("0052", "Abwassermenge [m³/h]"),
    ("0053", "Quellschüttung [l/s]"),
    ("0055", "Grundwasserstand unter Messpunkt [m]"),
    ("0056", "Grundwasserspiegel [m ü. A.]"),
    ("0057", "Ausbautiefe der Messstelle [m]"),
    ("0058", "Förderdauer vor der Probenahme [min]"),
    ("0059", "Fördermenge vor der Probenahme [m³]"),
    ("0060", "Luftdruck [hPa]"),
    ("0062", "Ionenbilanz, Abweichung [%]"),
    ("0063", "Summe Kationen [mmol/l]"),
    ("0064", "Summe Anionen [mmol/l]"),
    ("0065", "Dichte bei 20 °C [g/cm³]"),
    ("0070", "Chlor, frei [mg/l]"),
    ("0071", "Chlor, gesamt [mg/l]"),
    ("0072", "Chlor, gebunden [mg/l]"),
    ("0073", "Chlordioxid [mg/l]"),
    ("0074", "Ozon [mg/l]"),
    ("0075", "Wasserstoffperoxid [mg/l]"),
    ("0080", "Methan, gelöst [mg/l]"),
    ("0081", "Schwefelwasserstoff, gelöst [mg/l]"),
    ("0082", "Stickstoff, gelöst [mg/l]"),
    # sum parameters
    ("0100", "Chemischer Sauerstoffbedarf (CSB) [mg/l]"),
    ("0101", "Chemischer Sauerstoffbedarf (CSB), filtriert [mg/l]"),
    ("0102", "Biochemischer Sauerstoffbedarf in 5 Tagen (BSB5) [mg/l]"),
    ("0103", "Biochemischer Sauerstoffbedarf in 5 Tagen (BSB5), mit ATH [mg/l]"),
    ("0104", "Biochemischer Sauerstoffbedarf in 7 Tagen (BSB7) [mg/l]"),
    ("0105", "Gesamter organischer Kohlenstoff (TOC) [mg/l]"),
    ("0106", "Gelöster organischer Kohlenstoff (DOC) [mg/l]"),
    ("0107", "Gesamter anorganischer Kohlenstoff (TIC) [mg/l]"),
    ("0108", "Gesamter gebundener Stickstoff (TNb) [mg/l]"),
    ("0110", "Oxidierbarkeit (Permanganat-Index) als O2 [mg/l]"),
    ("0111", "Kaliumpermanganatverbrauch [mg/l]"),
    ("0115", "Adsorbierbare organisch gebundene Halogene (AOX) [mg/l]"),
    ("0116", "Ausblasbare organisch gebundene Halogene (POX) [µg/l]"),
    ("0117", "Extrahierbare organisch gebundene Halogene (EOX) [mg/l]"),
    ("0120", "Kohlenwasserstoff-Index [mg/l]"),
    ("0121", "Summe der Kohlenwasserstoffe (C10 bis C40) [mg/l]"),
    ("0122", "Schwerflüchtige lipophile Stoffe [mg/l]"),
    ("0123", "Extrahierbare Stoffe (Fette und Öle) [mg/l]"),
    ("0125", "Phenolindex nach Destillation [mg/l]"),
    ("0126", "Phenolindex ohne Destillation [mg/l]"),
    ("0130", "Anionische Tenside (MBAS) [mg/l]"),
    ("0131", "Nichtionische Tenside (BiAS) [mg/l]"),
    ("0132", "Kationische Tenside [mg/l]"),
    ("0133", "Summe Tenside [mg/l]"),
    ("0140", "Organischer Kohlenstoff, ausblasbar (POC) [mg/l]"),
    ("0141", "Biologisch abbaubarer gelöster Kohlenstoff (BDOC) [mg/l]"),
    # anions, acid and base capacities
    ("0200", "Chlorid [mg/l]"),
    ("0201", "Sulfat [mg/l]"),
    ("0202", "Fluorid [mg/l]"),
    ("0203", "Bromid [mg/l]"),
    ("0204", "Iodid [mg/l]"),
    ("0205", "Hydrogenkarbonat [mg/l]"),
    ("0206", "Karbonat [mg/l]"),
    ("0207", "Silikat als SiO2 [mg/l]"),
    ("0208", "Sulfid, gelöst [mg/l]"),
    ("0209", "Sulfid, leicht freisetzbar [mg/l]"),
    ("0210", "Sulfit [mg/l]"),
    ("0211", "Thiosulfat [mg/l]"),
    ("0212", "Chlorat [mg/l]"),
    ("0213", "Chlorit [mg/l]"),
    ("0214", "Bromat [mg/l]"),
    ("0215", "Perchlorat [µg/l]"),
    ("0216", "Cyanid, gesamt [mg/l]"),
    ("0217", "Cyanid, leicht freisetzbar [mg/l]"),
    ("0218", "Thiocyanat [mg/l]"),
    ("0219", "Borat als B [mg/l]"),
    ("0220", "Säurekapazität bis pH 4,3 [mmol/l]"),
    ("0221", "Säurekapazität bis pH 8,2 [mmol/l]"),
    ("0222", "Basekapazität bis pH 8,2 [mmol/l]"),
    ("0223", "Basekapazität bis pH 4,3 [mmol/l]"),
    ("0225", "Nitrat [mg/l]"),
    ("0226", "Nitrit [mg/l]"),
    ("0227", "Orthophosphat [mg/l]"),
    ("0228", "Polyphosphat [mg/l]"),
    # cations
    ("0300", "Natrium [mg/l]"),
    ("0301", "Kalium [mg/l]"),
    ("0302", "Calcium [mg/l]"),
    ("0303", "Magnesium [mg/l]"),
    ("0304", "Ammonium [mg/l]"),
    ("0305", "Lithium [mg/l]"),
    ("0306", "Strontium [mg/l]"),
    ("0307", "Barium [mg/l]"),
    ("0308", "Natrium-Adsorptionsverhältnis (SAR) [-]"),
    # metals and metalloids
    ("0400", "Aluminium [mg/l]"),
    ("0401", "Antimon [mg/l]"),
    ("0402", "Arsen [mg/l]"),
    ("0403", "Beryllium [mg/l]"),
    ("0404", "Blei [mg/l]"),
    ("0405", "Bor [mg/l]"),
    ("0406", "Cadmium [mg/l]"),
    ("0407", "Chrom, gesamt [mg/l]"),
    ("0408", "Chrom VI [mg/l]"),
    ("0409", "Cobalt [mg/l]"),
    ("0410", "Eisen, gesamt [mg/l]"),
    ("0411", "Eisen II [mg/l]"),
    ("0412", "Kupfer [mg/l]"),
    ("0413", "Mangan [mg/l]"),
    ("0414", "Molybdän [mg/l]"),
    ("0415", "Nickel [mg/l]"),
    ("0416", "Quecksilber [µg/l]"),
    ("0417", "Selen [mg/l]"),
    ("0418", "Silber [mg/l]"),
    ("0419", "Thallium [mg/l]"),
    ("0420", "Uran [µg/l]"),
    ("0421", "Vanadium [mg/l]"),
    ("0422", "Zink [mg/l]"),
    ("0423", "Zinn [mg/l]"),
    ("0424", "Titan [mg/l]"),
    ("0425", "Wismut [mg/l]"),
    ("0426", "Tellur [mg/l]"),
    ("0427", "Wolfram [mg/l]"),
    ("0428", "Zirkonium [mg/l]"),
    ("0429", "Cer [mg/l]"),
    ("0430", "Gold [mg/l]"),
    ("0431", "Platin [µg/l]"),
    ("0432", "Palladium [µg/l]"),
    ("0433", "Gadolinium [µg/l]"),
    ("0434", "Rubidium [mg/l]"),
    ("0435", "Cäsium [mg/l]"),
    ("0436", "Kieselsäure als Si [mg/l]"),
    ("0450", "Aluminium, gelöst [mg/l]"),
    ("0451", "Antimon, gelöst [mg/l]"),
    ("0452", "Arsen, gelöst [mg/l]"),
    ("0454", "Blei, gelöst [mg/l]"),
    ("0455", "Bor, gelöst [mg/l]"),
    ("0456", "Cadmium, gelöst [mg/l]"),
    ("0457", "Chrom, gelöst [mg/l]"),
    ("0459", "Cobalt, gelöst [mg/l]"),
    ("0460", "Eisen, gelöst [mg/l]"),
    ("0462", "Kupfer, gelöst [mg/l]"),
    ("0463", "Mangan, gelöst [mg/l]"),
    ("0464", "Molybdän, gelöst [mg/l]"),
    ("0465", "Nickel, gelöst [mg/l]"),
    ("0466", "Quecksilber, gelöst [µg/l]"),
    ("0467", "Selen, gelöst [mg/l]"),
    ("0468", "Silber, gelöst [mg/l]"),
    ("0469", "Thallium, gelöst [mg/l]"),
    ("0470", "Uran, gelöst [µg/l]"),
    ("0471", "Vanadium, gelöst [mg/l]"),
    ("0472", "Zink, gelöst [mg/l]"),
    ("0473", "Zinn, gelöst [mg/l]"),
    # nutrients
    ("0500", "Ammonium-Stickstoff [mg/l]"),
    ("0501", "Nitrat-Stickstoff [mg/l]"),
    ("0502", "Nitrit-Stickstoff [mg/l]"),
    ("0503", "Kjeldahl-Stickstoff [mg/l]"),
    ("0504", "Organisch gebundener Stickstoff [mg/l]"),
    ("0505", "Gesamtstickstoff [mg/l]"),
    ("0506", "Anorganischer Stickstoff (Summe NH4-N, NO3-N, NO2-N) [mg/l]"),
    ("0510", "Orthophosphat-Phosphor [mg/l]"),
    ("0511", "Gesamtphosphor [mg/l]"),
    ("0512", "Gesamtphosphor, gelöst [mg/l]"),
    ("0513", "Phosphat, gesamt [mg/l]"),
    ("0515", "Chlorophyll-a [µg/l]"),
    ("0516", "Phaeopigmente [µg/l]"),
    # halogenated hydrocarbons (LHKW)
    ("0600", "Dichlormethan [µg/l]"),
    ("0601", "Trichlormethan (Chloroform) [µg/l]"),
    ("0602", "Tetrachlormethan [µg/l]"),
    ("0603", "Chlorethen (Vinylchlorid) [µg/l]"),
    ("0604", "1,1-Dichlorethan [µg/l]"),
    ("0605", "1,2-Dichlorethan [µg/l]"),
    ("0606", "1,1-Dichlorethen [µg/l]"),
    ("0607", "cis-1,2-Dichlorethen [µg/l]"),
    ("0608", "trans-1,2-Dichlorethen [µg/l]"),
    ("0609", "1,1,1-Trichlorethan [µg/l]"),
    ("0610", "1,1,2-Trichlorethan [µg/l]"),
    ("0611", "Trichlorethen [µg/l]"),
    ("0612", "Tetrachlorethen [µg/l]"),
    ("0613", "1,1,2,2-Tetrachlorethan [µg/l]"),
    ("0614", "1,2-Dichlorpropan [µg/l]"),
    ("0615", "1,2,3-Trichlorpropan [µg/l]"),
    ("0616", "Hexachlorbutadien [µg/l]"),
    ("0617", "Hexachlorethan [µg/l]"),
    ("0618", "Bromdichlormethan [µg/l]"),
    ("0619", "Dibromchlormethan [µg/l]"),
    ("0620", "Tribrommethan (Bromoform) [µg/l]"),
    ("0621", "1,2-Dibromethan [µg/l]"),
    ("0622", "Chlormethan [µg/l]"),
    ("0623", "Trichlorfluormethan (R 11) [µg/l]"),
    ("0624", "Dichlordifluormethan (R 12) [µg/l]"),
    ("0625", "1,1,2-Trichlortrifluorethan (R 113) [µg/l]"),
    ("0630", "Summe Trihalogenmethane [µg/l]"),
    ("0631", "Summe Trichlorethen und Tetrachlorethen [µg/l]"),
    ("0632", "Summe leichtflüchtige halogenierte Kohlenwasserstoffe (LHKW) [µg/l]"),
    ("0640", "Chlorbenzol [µg/l]"),
    ("0641", "1,2-Dichlorbenzol [µg/l]"),
    ("0642", "1,3-Dichlorbenzol [µg/l]"),
    ("0643", "1,4-Dichlorbenzol [µg/l]"),
    ("0644", "1,2,3-Trichlorbenzol [µg/l]"),
    ("0645", "1,2,4-Trichlorbenzol [µg/l]"),
    ("0646", "1,3,5-Trichlorbenzol [µg/l]"),
    ("0647", "Pentachlorbenzol [µg/l]"),
    ("0648", "Hexachlorbenzol [µg/l]"),
    ("0649", "Summe Chlorbenzole [µg/l]"),
    # BTEX and other aromatics, fuel additives
    ("0700", "Benzol [µg/l]"),
    ("0701", "Toluol [µg/l]"),
    ("0702", "Ethylbenzol [µg/l]"),
    ("0703", "o-Xylol [µg/l]"),
    ("0704", "m-/p-Xylol [µg/l]"),
    ("0705", "Summe BTEX [µg/l]"),
    ("0706", "Styrol [µg/l]"),
    ("0707", "Isopropylbenzol (Cumol) [µg/l]"),
    ("0708", "1,2,4-Trimethylbenzol [µg/l]"),
    ("0709", "1,3,5-Trimethylbenzol [µg/l]"),
    ("0710", "Methyl-tert-butylether (MTBE) [µg/l]"),
    ("0711", "Ethyl-tert-butylether (ETBE) [µg/l]"),
    ("0712", "tert-Amylmethylether (TAME) [µg/l]"),
    ("0715", "Summe aromatische Kohlenwasserstoffe [µg/l]"),
    # PAK
    ("0750", "Naphthalin [µg/l]"),
    ("0751", "Acenaphthylen [µg/l]"),
    ("0752", "Acenaphthen [µg/l]"),
    ("0753", "Fluoren [µg/l]"),
    ("0754", "Phenanthren [µg/l]"),
    ("0755", "Anthracen [µg/l]"),
    ("0756", "Fluoranthen [µg/l]"),
    ("0757", "Pyren [µg/l]"),
    ("0758", "Benz(a)anthracen [µg/l]"),
    ("0759", "Chrysen [µg/l]"),
    ("0760", "Benzo(b)fluoranthen [µg/l]"),
    ("0761", "Benzo(k)fluoranthen [µg/l]"),
    ("0762", "Benzo(a)pyren [µg/l]"),
    ("0763", "Dibenz(a,h)anthracen [µg/l]"),
    ("0764", "Benzo(g,h,i)perylen [µg/l]"),
    ("0765", "Indeno(1,2,3-cd)pyren [µg/l]"),
    ("0766", "1-Methylnaphthalin [µg/l]"),
    ("0767", "2-Methylnaphthalin [µg/l]"),
    ("0770", "Summe PAK (4 Verbindungen nach Trinkwasserverordnung) [µg/l]"),
    ("0771", "Summe PAK (16 Verbindungen nach EPA) [µg/l]"),
    ("0772", "Summe PAK (6 Verbindungen nach Borneff) [µg/l]"),
    # pesticides (PSM) and relevant and non-relevant metabolites
    ("0800", "Alachlor [µg/l]"),
    ("0801", "Atrazin [µg/l]"),
    ("0802", "Desethylatrazin [µg/l]"),
    ("0803", "Desisopropylatrazin [µg/l]"),
    ("0804", "Desethyldesisopropylatrazin [µg/l]"),
    ("0805", "Simazin [µg/l]"),
    ("0806", "Propazin [µg/l]"),
    ("0807", "Terbuthylazin [µg/l]"),
    ("0808", "Desethylterbuthylazin [µg/l]"),
    ("0809", "Hydroxyterbuthylazin [µg/l]"),
    ("0810", "Cyanazin [µg/l]"),
    ("0811", "Prometryn [µg/l]"),
    ("0812", "Terbutryn [µg/l]"),
    ("0813", "Sebuthylazin [µg/l]"),
    ("0820", "Metolachlor [µg/l]"),
    ("0821", "Metolachlor-ESA [µg/l]"),
    ("0822", "Metolachlor-OXA [µg/l]"),
    ("0823", "Metolachlor-NOA 413173 [µg/l]"),
    ("0824", "Metazachlor [µg/l]"),
    ("0825", "Metazachlor-ESA [µg/l]"),
    ("0826", "Metazachlor-OXA [µg/l]"),
    ("0827", "Acetochlor [µg/l]"),
    ("0828", "Dimethachlor [µg/l]"),
    ("0829", "Dimethachlor-ESA (CGA 354742) [µg/l]"),
    ("0830", "Dimethenamid [µg/l]"),
    ("0831", "Dimethenamid-ESA [µg/l]"),
    ("0832", "Flufenacet [µg/l]"),
    ("0833", "Flufenacet-ESA [µg/l]"),
    ("0834", "Pethoxamid [µg/l]"),
    ("0840", "Bentazon [µg/l]"),
    ("0841", "Chloridazon [µg/l]"),
    ("0842", "Desphenylchloridazon [µg/l]"),
    ("0843", "Methyldesphenylchloridazon [µg/l]"),
    ("0844", "Bromacil [µg/l]"),
    ("0845", "Hexazinon [µg/l]"),
    ("0846", "Metribuzin [µg/l]"),
    ("0847", "Metamitron [µg/l]"),
    ("0848", "Clopyralid [µg/l]"),
    ("0849", "Dicamba [µg/l]"),
    ("0850", "2,4-D (2,4-Dichlorphenoxyessigsäure) [µg/l]"),
    ("0851", "2,4-DB [µg/l]"),
    ("0852", "Dichlorprop (2,4-DP) [µg/l]"),
    ("0853", "MCPA [µg/l]"),
    ("0854", "MCPB [µg/l]"),
    ("0855", "Mecoprop (MCPP) [µg/l]"),
    ("0856", "Fluroxypyr [µg/l]"),
    ("0857", "Triclopyr [µg/l]"),
    ("0858", "Quinmerac [µg/l]"),
    ("0860", "Chlortoluron [µg/l]"),
    ("0861", "Diuron [µg/l]"),
    ("0862", "Isoproturon [µg/l]"),
    ("0863", "Linuron [µg/l]"),
    ("0864", "Metobromuron [µg/l]"),
    ("0865", "Metoxuron [µg/l]"),
    ("0866", "Monolinuron [µg/l]"),
    ("0867", "Chlorbromuron [µg/l]"),
    ("0868", "Methabenzthiazuron [µg/l]"),
    ("0870", "Glyphosat [µg/l]"),
    ("0871", "Aminomethylphosphonsäure (AMPA) [µg/l]"),
    ("0872", "Glufosinat [µg/l]"),
    ("0875", "Pendimethalin [µg/l]"),
    ("0876", "Prosulfocarb [µg/l]"),
    ("0877", "Trifluralin [µg/l]"),
    ("0878", "Ethofumesat [µg/l]"),
    ("0879", "Chlorthalonil-Sulfonsäure (R417888) [µg/l]"),
    ("0880", "Nicosulfuron [µg/l]"),
    ("0881", "Foramsulfuron [µg/l]"),
    ("0882", "Mesotrion [µg/l]"),
    ("0883", "Sulcotrion [µg/l]"),
    ("0884", "Tembotrion [µg/l]"),
    ("0885", "Topramezon [µg/l]"),
    ("0886", "Clomazon [µg/l]"),
    ("0887", "Lenacil [µg/l]"),
    ("0888", "Napropamid [µg/l]"),
    ("0889", "Propyzamid [µg/l]"),
    ("0890", "Carbendazim [µg/l]"),
    ("0891", "Tebuconazol [µg/l]"),
    ("0892", "Propiconazol [µg/l]"),
    ("0893", "Epoxiconazol [µg/l]"),
    ("0894", "Metalaxyl [µg/l]"),
    ("0895", "Boscalid [µg/l]"),
    ("0896", "Azoxystrobin [µg/l]"),
    ("0897", "Dimethomorph [µg/l]"),
    ("0898", "Fluopicolid [µg/l]"),
    ("0899", "Cyprodinil [µg/l]"),
    ("0900", "Lindan (gamma-HCH) [µg/l]"),
    ("0901", "alpha-HCH [µg/l]"),
    ("0902", "beta-HCH [µg/l]"),
    ("0903", "Aldrin [µg/l]"),
    ("0904", "Dieldrin [µg/l]"),
    ("0905", "Endrin [µg/l]"),
    ("0906", "Heptachlor [µg/l]"),
    ("0907", "Heptachlorepoxid [µg/l]"),
    ("0908", "p,p'-DDT [µg/l]"),
    ("0909", "p,p'-DDE [µg/l]"),
    ("0910", "p,p'-DDD [µg/l]"),
    ("0911", "Endosulfan [µg/l]"),
    ("0912", "Methoxychlor [µg/l]"),
    ("0920", "Chlorpyrifos [µg/l]"),
    ("0921", "Diazinon [µg/l]"),
    ("0922", "Dimethoat [µg/l]"),
    ("0923", "Parathion-ethyl [µg/l]"),
    ("0924", "Parathion-methyl [µg/l]"),
    ("0925", "Malathion [µg/l]"),
    ("0926", "Pirimicarb [µg/l]"),
    ("0927", "Imidacloprid [µg/l]"),
    ("0928", "Thiamethoxam [µg/l]"),
    ("0929", "Clothianidin [µg/l]"),
    ("0930", "Acetamiprid [µg/l]"),
    ("0931", "Thiacloprid [µg/l]"),
    ("0940", "2,6-Dichlorbenzamid [µg/l]"),
    ("0941", "N,N-Dimethylsulfamid [µg/l]"),
    ("0942", "Trifluoressigsäure [µg/l]"),
    ("0943", "1,2,4-Triazol [µg/l]"),
    ("0990", "Summe Pflanzenschutzmittel-Wirkstoffe und relevante Metaboliten [µg/l]"),
    ("0991", "Summe nicht relevante Metaboliten [µg/l]"),
    # sensory findings and findings at the sampling site; the sub-key parameters
    ("1001", "Färbung, Farbzahl [mg/l Pt]"),
    ("1026", "Färbung [-]"),
    ("1030", "Geruchsschwellenwert (TON) [-]"),
    ("1031", "Geruch [-]"),
    ("1035", "Geschmacksschwellenwert (TFN) [-]"),
    ("1036", "Geschmack [-]"),
    ("1040", "Trübung [FNU]"),
    ("1041", "Trübung [NTU]"),
    ("1042", "Trübung, visuell [-]"),
    ("1050", "Sichttiefe [cm]"),
    ("1051", "Durchsichtigkeit [cm]"),
    ("1052", "Bodensatz [-]"),
    ("1060", "Witterung bei der Probenahme [-]"),
    ("1065", "Wasserführung [-]"),
    ("1070", "Zustand der Entnahmestelle [-]"),
    # further organic substances
    ("1100", "PCB 28 [µg/l]"),
    ("1101", "PCB 52 [µg/l]"),
    ("1102", "PCB 101 [µg/l]"),
    ("1103", "PCB 118 [µg/l]"),
    ("1104", "PCB 138 [µg/l]"),
    ("1105", "PCB 153 [µg/l]"),
    ("1106", "PCB 180 [µg/l]"),
    ("1107", "Summe PCB (6 Kongenere) [µg/l]"),
    ("1110", "Phenol [µg/l]"),
    ("1111", "2-Methylphenol (o-Kresol) [µg/l]"),
    ("1112", "3-/4-Methylphenol (m-/p-Kresol) [µg/l]"),
    ("1113", "2,4-Dimethylphenol [µg/l]"),
    ("1114", "2-Chlorphenol [µg/l]"),
    ("1115", "2,4-Dichlorphenol [µg/l]"),
    ("1116", "2,4,6-Trichlorphenol [µg/l]"),
    ("1117", "Pentachlorphenol [µg/l]"),
    ("1118", "4-Nonylphenol [µg/l]"),
    ("1119", "4-tert-Octylphenol [µg/l]"),
    ("1120", "Bisphenol A [µg/l]"),
    ("1125", "Perfluorbutansäure (PFBA) [ng/l]"),
    ("1126", "Perfluorpentansäure (PFPeA) [ng/l]"),
    ("1127", "Perfluorhexansäure (PFHxA) [ng/l]"),
    ("1128", "Perfluorheptansäure (PFHpA) [ng/l]"),
    ("1129", "Perfluoroctansäure (PFOA) [ng/l]"),
    ("1130", "Perfluornonansäure (PFNA) [ng/l]"),
    ("1131", "Perfluordecansäure (PFDA) [ng/l]"),
    ("1132", "Perfluorbutansulfonsäure (PFBS) [ng/l]"),
    ("1133", "Perfluorhexansulfonsäure (PFHxS) [ng/l]"),
    ("1134", "Perfluoroctansulfonsäure (PFOS) [ng/l]"),
    ("1135", "6:2-Fluortelomersulfonsäure (6:2 FTS) [ng/l]"),
    ("1136", "Summe PFAS (20 Verbindungen) [ng/l]"),
    ("1137", "Summe PFAS-4 (PFOA, PFNA, PFHxS, PFOS) [ng/l]"),
    ("1140", "Ethylendiamintetraessigsäure (EDTA) [µg/l]"),
    ("1141", "Nitrilotriessigsäure (NTA) [µg/l]"),
    ("1142", "Diethylentriaminpentaessigsäure (DTPA) [µg/l]"),
    ("1145", "Carbamazepin [µg/l]"),
    ("1146", "Diclofenac [µg/l]"),
    ("1147", "Ibuprofen [µg/l]"),
    ("1148", "Sulfamethoxazol [µg/l]"),
    ("1149", "Metoprolol [µg/l]"),
    ("1150", "Amidotrizoesäure [µg/l]"),
    ("1151", "Iopromid [µg/l]"),
    ("1152", "Coffein [µg/l]"),
    ("1153", "Acesulfam [µg/l]"),
    ("1154", "Sucralose [µg/l]"),
    ("1155", "1H-Benzotriazol [µg/l]"),
    ("1156", "Tolyltriazol [µg/l]"),
    ("1157", "17-alpha-Ethinylestradiol [ng/l]"),
    ("1158", "17-beta-Estradiol [ng/l]"),
    ("1160", "Tributylzinn-Kation [ng/l]"),
    ("1161", "Di(2-ethylhexyl)phthalat (DEHP) [µg/l]"),
    ("1162", "Tris(2-chlorethyl)phosphat (TCEP) [µg/l]"),
    ("1163", "1,4-Dioxan [µg/l]"),
    ("1164", "Epichlorhydrin [µg/l]"),
    ("1165", "Acrylamid [µg/l]"),
    ("1166", "Formaldehyd [mg/l]"),
    ("1167", "Hydrazin [mg/l]"),
    ("1168", "N-Nitrosodimethylamin (NDMA) [ng/l]"),
    ("1170", "Microcystin-LR [µg/l]"),
    # microbiology
    ("1200", "Koloniebildende Einheiten bei 22 °C [KBE/ml]"),
    ("1201", "Koloniebildende Einheiten bei 37 °C [KBE/ml]"),
    ("1202", "Escherichia coli [KBE/100 ml]"),
    ("1203", "Coliforme Bakterien [KBE/100 ml]"),
    ("1204", "Enterokokken [KBE/100 ml]"),
    ("1205", "Clostridium perfringens einschließlich Sporen [KBE/100 ml]"),
    ("1206", "Pseudomonas aeruginosa [KBE/100 ml]"),
    ("1207", "Legionella spp. [KBE/100 ml]"),
    ("1208", "Legionella pneumophila [KBE/100 ml]"),
    ("1209", "Sulfitreduzierende Clostridien [KBE/100 ml]"),
    ("1210", "Escherichia coli (MPN) [MPN/100 ml]"),
    ("1211", "Coliforme Bakterien (MPN) [MPN/100 ml]"),
    ("1212", "Enterokokken (MPN) [MPN/100 ml]"),
    ("1213", "Fäkalcoliforme Bakterien [KBE/100 ml]"),
    ("1214", "Salmonellen in 1000 ml [-]"),
    ("1215", "Campylobacter in 1000 ml [-]"),
    ("1216", "Staphylococcus aureus [KBE/100 ml]"),
    ("1217", "Somatische Coliphagen [PBE/100 ml]"),
    ("1218", "Gesamtzellzahl (Durchflusszytometrie) [Zellen/ml]"),
    ("1219", "Hefen und Schimmelpilze [KBE/100 ml]"),
    # radioactivity
    ("1250", "Tritium [Bq/l]"),
    ("1251", "Radon-222 [Bq/l]"),
    ("1252", "Gesamt-Alpha-Aktivität [Bq/l]"),
    ("1253", "Rest-Beta-Aktivität [Bq/l]"),
    ("1254", "Radium-226 [Bq/l]"),
    ("1255", "Radium-228 [Bq/l]"),
    ("1256", "Blei-210 [Bq/l]"),
    ("1257", "Polonium-210 [Bq/l]"),
    ("1258", "Uran-234 [Bq/l]"),
    ("1259", "Uran-238 [Bq/l]"),
    ("1260", "Cäsium-137 [Bq/l]"),
    ("1261", "Strontium-90 [Bq/l]"),
    ("1262", "Richtdosis [mSv/a]"),
    # sludge, toxicity, waste-water plant
    ("1300", "Schlammvolumen [ml/l]"),
    ("1301", "Schlammindex [ml/g]"),
    ("1302", "Trockensubstanz des Belebtschlamms [g/l]"),
    ("1303", "Glühverlust des Belebtschlamms [%]"),
    ("1304", "Trockenrückstand des Schlamms [%]"),
    ("1305", "Schlammalter [d]"),
    ("1310", "Fischeitoxizität, GEi [-]"),
    ("1311", "Daphnientoxizität, GD [-]"),
    ("1312", "Leuchtbakterientoxizität, GL [-]"),
    ("1313", "Algentoxizität, GA [-]"),
    ("1314", "Nitrifikationshemmung [%]"),
    ("1315", "Umu-Test, Gentoxizität GEU [-]"),
    ("1320", "Raumbelastung BSB5 [kg/(m³·d)]"),
    ("1321", "Schlammbelastung BSB5 [kg/(kg·d)]"),
    ("1322", "Wirkungsgrad CSB [%]"),
    ("1323", "Wirkungsgrad BSB5 [%]"),
    ("1324", "Wirkungsgrad Gesamtstickstoff [%]"),
    ("1325", "Wirkungsgrad Gesamtphosphor [%]"),
    ("1326", "Stickstoffentfernung [%]"),
    ("1330", "Deponiegas Methan [Vol.-%]"),
    ("1331", "Deponiegas Kohlenstoffdioxid [Vol.-%]"),
    ("1332", "Deponiegas Sauerstoff [Vol.-%]"),
    ("1333", "Deponiegas Schwefelwasserstoff [ppm]"),
    ("1335", "Sickerwassermenge [m³/Monat]"),
    ("1336", "Niederschlagshöhe [mm]"),
]

# Sub-key catalogue: per parameter its positions, each (label, [(code, text), ...]).
# The first option of every position after the first is the one the sub-key dialog fills in
# for the codes 0 and 1 at position 1 of 1026, 1031, 1042 and 1052, so it is the "0" option.
FARBTOENE = [
    ("0", "ohne Farbton"), ("1", "gelblich"), ("2", "gelb-bräunlich"), ("3", "bräunlich"),
    ("4", "rötlich"), ("5", "grünlich"), ("6", "bläulich"), ("7", "grau"),
    ("8", "schwärzlich"), ("9", "sonstiger Farbton"),
]
GERUCH_STAERKE = [
    ("0", "nicht wahrnehmbar"), ("1", "sehr schwach"), ("2", "schwach"),
    ("3", "deutlich"), ("4", "stark"), ("5", "sehr stark"),
]
UNTERSCHLUESSEL = [
    ("1026", [  # 10; 2x and 3x with a hue 1-9
        ("Färbung", [("1", "farblos"), ("2", "schwach gefärbt"), ("3", "stark gefärbt")]),
        ("Farbton", FARBTOENE),
    ]),
    ("1031", [  # 100; {2-7}{0-5}{0-5}
        ("Geruchsart", [
            ("1", "ohne Geruch"), ("2", "erdig, modrig"), ("3", "fischig, tranig"),
            ("4", "faulig (Schwefelwasserstoff)"), ("5", "chemisch (Chlor, Phenol)"),
            ("6", "aromatisch (Mineralöl, Lösemittel)"), ("7", "sonstiger Geruch"),
        ]),
        ("Stärke kalt", GERUCH_STAERKE),
        ("Stärke erwärmt (60 °C)", GERUCH_STAERKE),
    ]),
    ("1036", [
        ("Stärke", [
            ("1", "ohne Geschmack"), ("2", "schwach"), ("3", "deutlich"), ("4", "stark"),
        ]),
        ("Geschmacksart", [
            ("0", "ohne nähere Angabe"), ("1", "salzig"), ("2", "bitter"), ("3", "metallisch"),
            ("4", "erdig, modrig"), ("5", "chlorig"), ("6", "fad"), ("7", "sonstiger Geschmack"),
        ]),
    ]),
    ("1042", [  # 100; {2,3}{0-6}{0-7} without 200 and 300
        ("Trübungsgrad", [("1", "klar"), ("2", "schwach getrübt"), ("3", "stark getrübt")]),
        ("Art der Trübung", [
            ("0", "ohne nähere Angabe"), ("1", "opaleszent"), ("2", "feinflockig"),
            ("3", "grobflockig"), ("4", "milchig"), ("5", "schlammig"), ("6", "sonstige Trübung"),
        ]),
        ("Farbe der Trübung", [
            ("0", "ohne nähere Angabe"), ("1", "weißlich"), ("2", "gelblich"), ("3", "bräunlich"),
            ("4", "rötlich"), ("5", "grünlich"), ("6", "grau"), ("7", "schwarz"),
        ]),
    ]),
    ("1052", [  # 100; {2,3}{0-9}{0-4} without 200 and 300
        ("Menge", [("1", "ohne Bodensatz"), ("2", "geringer Bodensatz"), ("3", "starker Bodensatz")]),
        ("Art", [
            ("0", "ohne nähere Angabe"), ("1", "sandig"), ("2", "tonig, schluffig"),
            ("3", "schlammig"), ("4", "flockig"), ("5", "kristallin"), ("6", "faserig, organisch"),
            ("7", "Eisenhydroxid (ockerfarben)"), ("8", "Manganoxid"), ("9", "sonstiger Bodensatz"),
        ]),
        ("Farbe", [
            ("0", "ohne nähere Angabe"), ("1", "hell, weißlich"), ("2", "gelb-bräunlich"),
            ("3", "rot-bräunlich"), ("4", "dunkel, schwarz"),
        ]),
    ]),
    ("1060", [
        ("Witterung", [
            ("1", "sonnig, heiter"), ("2", "bewölkt"), ("3", "bedeckt"), ("4", "Regen"),
            ("5", "Schneefall"), ("6", "Nebel"), ("7", "Frost"),
        ]),
        ("Niederschlag (72 h)", [
            ("0", "kein Niederschlag"), ("1", "geringer Niederschlag"),
            ("2", "mäßiger Niederschlag"), ("3", "starker Niederschlag"),
        ]),
    ]),
    ("1065", [
        ("Wasserführung", [
            ("1", "trocken"), ("2", "Niederwasser"), ("3", "Mittelwasser"),
            ("4", "erhöhte Wasserführung"), ("5", "Hochwasser"),
        ]),
    ]),
    ("1070", [
        ("Baulicher Zustand", [
            ("1", "einwandfrei"), ("2", "geringe Mängel"), ("3", "erhebliche Mängel"),
        ]),
        ("Umfeld, Schutzgebiet", [
            ("1", "gepflegt, ohne Beeinträchtigung"), ("2", "beeinträchtigt"), ("3", "gefährdet"),
        ]),
    ]),
]

# ---------------------------------------------------------------------------------------------
# Small fixture for tests
# ---------------------------------------------------------------------------------------------

SMALL_ROOT = {"Version": "T-1.0", "DB_Instance": "TESTDB", "Datum": "01.01.2024"}
SMALL_UE_ANLASS = [("MU", "Mindestuntersuchung"), ("UU", "Umfassende Untersuchung"),
                   ("GZUEV", "Gewässerzustandsüberwachung")]
SMALL_LABOR = [("101", "Landeslabor für Umwelt- und Wasseranalytik"),
               ("110", "Hydrolab Wasseranalytik GmbH"),
               ("999", "Sonstiges Labor")]
# The last two entries are for lookup tests: a code with an apostrophe and brackets (found only
# as that literal code) and an entry without Text.
SMALL_EMPFAENGER = [("LR-WW", "Amt der Landesregierung, Abteilung Wasserwirtschaft"),
                    ("BH", "Bezirkshauptmannschaft, Wasserrechtsbehörde"),
                    ("E'[1]", "Empfänger mit Sonderzeichen im Code"),
                    ("OT", None)]
SMALL_MEDIUM = [("AW", "Abwasser"), ("QW", "Quellwasser")]
SMALL_PROBENGEWINNUNG = [("S", "Stichprobe"), ("Z", "24-Stunden-Mischprobe, zeitproportional"),
                         ("P", "Pumpprobe")]
SMALL_PARAMETER = [
    ("0001", "Temperatur Wasser [°C]"),
    ("0005", "pH-Wert [-]"),
    ("0010", "Elektrische Leitfähigkeit bei 25 °C [µS/cm]"),
    ("0100", "Chemischer Sauerstoffbedarf (CSB) [mg/l]"),
    ("0200", "Chlorid [mg/l]"),
    ("0404", "Blei [mg/l]"),
    ("1026", "Färbung [-]"),
    ("1031", "Geruch [-]"),
    ("1042", "Trübung, visuell [-]"),
    ("1052", "Bodensatz [-]"),
    ("1060", "Witterung bei der Probenahme [-]"),
    ("1202", "Escherichia coli [KBE/100 ml]"),
]
SMALL_PROBENVORBEHANDLUNG = [("", "ohne Vorbehandlung"),
                             ("F", "filtriert (Membranfilter 0,45 µm)"),
                             ("K", "Königswasseraufschluss")]


def digits(a, b):
    return [str(i) for i in range(a, b + 1)]


# Catalogue of the fixture: 1031 offers 1-7, 0-5, 0-5; 1042 offers 1-3, 0-6, 0-7;
# 1026 offers 1-3 and 0-9; 1060 has label rows only. 1052 has no rows at all.
SMALL_UNTERSCHLUESSEL = [
    ("1026", [("Färbung", [(c, "Färbung " + c) for c in digits(1, 3)]),
              ("Farbton", [(c, "Farbton " + c) for c in digits(0, 9)])]),
    ("1031", [("Geruchsart", [(c, "Geruchsart " + c) for c in digits(1, 7)]),
              ("Stärke kalt", [(c, "Stärke kalt " + c) for c in digits(0, 5)]),
              ("Stärke erwärmt", [(c, "Stärke erwärmt " + c) for c in digits(0, 5)])]),
    ("1042", [(None, [(c, "Trübungsgrad " + c) for c in digits(1, 3)]),
              (None, [(c, "Art der Trübung " + c) for c in digits(0, 6)]),
              (None, [(c, "Farbe der Trübung " + c) for c in digits(0, 7)])]),
    ("1060", [("Witterung", None), ("Niederschlag (72 h)", None)]),
]

# ---------------------------------------------------------------------------------------------


def attrs(pairs):
    return " ".join("%s=%s" % (k, quoteattr(v)) for k, v in pairs if v is not None)


def z_list(name, entries):
    codes = [c for c, _ in entries]
    assert len(codes) == len(set(codes)), "duplicate code in " + name
    lines = ["  <%s>" % name]
    for code, text in entries:
        lines.append("    <Z %s/>" % attrs([("Code", code), ("Text", text)]))
    lines.append("  </%s>" % name)
    return lines


def sub_key_list(catalogue):
    lines = ["  <Unterschluessel>"]
    for pmt, positions in catalogue:
        labels = [(str(p), label) for p, (label, _) in enumerate(positions, 1) if label is not None]
        for pos, label in labels:
            lines.append("    <Z %s/>" % attrs([("PmtNr", pmt), ("Pos", "0"), ("Code", pos),
                                                 ("Text", label)]))
        for p, (_, options) in enumerate(positions, 1):
            if options is None:
                continue
            assert len({c for c, _ in options}) == len(options)
            for code, text in options:
                assert len(code) == 1
                lines.append("    <Z %s/>" % attrs([("PmtNr", pmt), ("Pos", str(p)),
                                                     ("Code", code), ("Text", text)]))
    lines.append("  </Unterschluessel>")
    return lines


def document(root_attrs, lists, catalogue):
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>',
             "<InitDaten %s>" % attrs(list(root_attrs.items()))]
    for name, entries in lists:
        lines += z_list(name, entries)
    lines += sub_key_list(catalogue)
    lines.append("</InitDaten>")
    return ("\n".join(lines) + "\n").encode("iso-8859-1")


def check_codes():
    for code, _ in UE_ANLASS:
        assert 1 <= len(code) <= 5
    for code, text in LABOR:
        assert len(code) == 3 and len(text.encode("iso-8859-1")) <= 50
    # Every text that the header stores and the export writes keeps within its exchange field.
    for code, text in EMPFAENGER:
        assert len(code) <= 50 and len(text.encode("iso-8859-1")) <= 50, text
    for code, text in UE_ANLASS:
        assert len(code) <= 5, code
    for code, _ in PROBENGEWINNUNG + SMALL_PROBENGEWINNUNG:
        assert len(code) == 1
    for code, _ in PROBENVORBEHANDLUNG + SMALL_PROBENVORBEHANDLUNG:
        assert len(code) <= 1 and code != "X"
    for code, text in PARAMETER + SMALL_PARAMETER:
        assert len(code) == 4 and code.isdigit() and code != "0815", code
        assert text.count(" [") == 1 and text.endswith("]"), text
    assert len(PARAMETER) >= 300, len(PARAMETER)
    numbers = {c for c, _ in PARAMETER}
    for pmt, _ in UNTERSCHLUESSEL:
        assert pmt in numbers, pmt
    assert {c for c, _ in SMALL_PARAMETER} <= numbers


def main():
    check_codes()
    key = document(KEY_ROOT, [
        ("UeAnlass", UE_ANLASS), ("Labor", LABOR), ("Empfaenger", EMPFAENGER),
        ("Probengewinnung", PROBENGEWINNUNG), ("Parameter", PARAMETER),
        ("Probenvorbehandlung", PROBENVORBEHANDLUNG)], UNTERSCHLUESSEL)
    small = document(SMALL_ROOT, [
        ("UeAnlass", SMALL_UE_ANLASS), ("Labor", SMALL_LABOR), ("Empfaenger", SMALL_EMPFAENGER),
        ("Medium", SMALL_MEDIUM), ("Probengewinnung", SMALL_PROBENGEWINNUNG),
        ("Parameter", SMALL_PARAMETER), ("Probenvorbehandlung", SMALL_PROBENVORBEHANDLUNG)],
        SMALL_UNTERSCHLUESSEL)
    outputs = [(os.path.join(ROOT, "resources", "keydata.dat"), key),
               (os.path.join(ROOT, "tests", "data", "keydata-small.dat"), small)]
    stale = []
    for path, data in outputs:
        if "--check" in sys.argv[1:]:
            with open(path, "rb") as f:
                if f.read() != data:
                    stale.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    for path in stale:
        print("out of date:", path, file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
