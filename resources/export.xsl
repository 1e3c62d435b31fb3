<?xml version="1.0" encoding="UTF-8"?>
<!--
  Export style sheet: turns a data set (root Datenaustausch) into the text of an ASCII exchange
  file "/DATENAUSTAUSCH/V2.0/ASCII/<>/".

  Line ends: every header, P and W line is introduced by LF (so it ends with the next line's LF);
  the B line ends with CR followed by the LF of the next line; assessment lines end with CR alone.

  Parameter p_InitDaten: the root element of the reference data (a node-set); the laboratory's
  name is looked up there. Without it the "Laborname:" line stays empty.

  Values are written as the document holds them. TAB, LF and CR separate the fields and lines of
  the format, so a value must not carry them: the export (exchange/Export.cpp) finds such values
  by counting these characters in the text and then writes them as blanks. The laboratory's name
  comes from the reference data and is cleaned here.

  Speed: the per-sampling and per-value code writes with xsl:text and plain value-of, one
  instruction per piece. It has no parameters or variables with content (result tree fragments):
  each one makes libxslt append the following output the slow way, which grows with the output's
  length. The samplings are the P children of the root, their values the W children, the
  assessment lines the children of the first Beurteilung; the export counts the same nodes.

  The output is produced as UTF-8; the caller writes it to the file as ISO-8859-1 bytes.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:param name="p_InitDaten" select="/.."/>

  <xsl:variable name="v_LF" select="'&#10;'"/>
  <xsl:variable name="v_CR" select="'&#13;'"/>

  <!-- One header line: LF, label, value. -->
  <xsl:template name="t_Kopfzeile">
    <xsl:param name="p_Label"/>
    <xsl:param name="p_Wert"/>
    <xsl:value-of select="concat($v_LF, $p_Label, $p_Wert)"/>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="v_Kopf" select="*/Kopf[1]"/>

    <xsl:value-of select="concat('/DATENAUSTAUSCH/V2.0/ASCII/&lt;&gt;/', $v_LF, '&lt;KOPF&gt;', $v_LF,
                                 'WASSER - ABWASSER - ANALYSE')"/>

    <xsl:choose>
      <xsl:when test="string($v_Kopf/@Schnittstellenversion) != ''">
        <xsl:call-template name="t_Kopfzeile">
          <xsl:with-param name="p_Label" select="'Schnittstellenversion:'"/>
          <xsl:with-param name="p_Wert" select="string($v_Kopf/@Schnittstellenversion)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="concat($v_LF, 'Schnittstellenversion:2.0')"/>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Datum des ersten Speicherns:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Datum_des_ersten_Speicherns)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Überwachungsdatum:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Ueberwachungsdatum)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Art der Überwachung:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Art_der_Ueberwachung)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Anlaß der Untersuchung:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Anlass_der_Untersuchung)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Name Betreiber/Träger/Unternehmen:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Name_Betreiber_Traeger_Unternehmen)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Absender:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Absender)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Labor - ID:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Labor)"/>
    </xsl:call-template>
    <!-- The name of the laboratory: the first entry of a Labor list of the reference data with
         that code, in document order. One lookup per file, outside every loop. -->
    <xsl:variable name="v_LaborCode" select="string($v_Kopf/@Labor)"/>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Laborname:'"/>
      <xsl:with-param name="p_Wert"
        select="translate(($p_InitDaten/Labor/*[@Code = $v_LaborCode])[1]/@Text, '&#9;&#10;&#13;', '   ')"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Empfänger:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Empfaenger)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Betreff:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Betreff)"/>
    </xsl:call-template>
    <!-- Kinds whose code begins with "#" are written as an empty value. -->
    <xsl:choose>
      <xsl:when test="starts-with($v_Kopf/@Art_des_ueberwachten_Objekts, '#')">
        <xsl:value-of select="concat($v_LF, 'Art des überwachten Objekts:')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="t_Kopfzeile">
          <xsl:with-param name="p_Label" select="'Art des überwachten Objekts:'"/>
          <xsl:with-param name="p_Wert" select="string($v_Kopf/@Art_des_ueberwachten_Objekts)"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Übergeordnete Objektkennzahl:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Uebergeordnete_Objektkennzahl)"/>
    </xsl:call-template>
    <xsl:call-template name="t_Kopfzeile">
      <xsl:with-param name="p_Label" select="'Bezeichnung:'"/>
      <xsl:with-param name="p_Wert" select="string($v_Kopf/@Bezeichnung)"/>
    </xsl:call-template>

    <xsl:value-of select="concat($v_LF, '&lt;KOPFENDE&gt;', $v_LF, $v_LF,
                                 '&lt;DATEI:DATEN:ASC::Daten der Probenahmen und Analysen&gt;')"/>

    <xsl:apply-templates select="*/P"/>

    <xsl:value-of select="concat($v_LF, '&lt;DATEI:BEMERKUNG:ASC::Beurteilung des Gesamtbefundes&gt;', $v_LF)"/>

    <!-- Assessment lines end with CR alone. -->
    <xsl:for-each select="*/Beurteilung[1]/*">
      <xsl:value-of select="concat(@Text, $v_CR)"/>
    </xsl:for-each>

    <xsl:value-of select="concat('&lt;Ende DATENAUSTAUSCH &gt;', $v_LF)"/>
  </xsl:template>

  <!-- A sampling: its P line, one W line per measured value, and the B line with the remark,
       which is written also when the remark is empty. -->
  <xsl:template match="P">
    <xsl:text>&#10;P&#9;</xsl:text>
    <xsl:value-of select="@Proben_ID_des_Labors"/>
    <xsl:if test="not(string(@Proben_ID_des_Labors))">nicht bekannt</xsl:if>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@Medium"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@Probenahme_Datum"/>
    <!-- The time is written minutes first: 08:30 becomes 30:08. -->
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="substring-after(@Probenahme_Uhrzeit, ':')"/>
    <xsl:text>:</xsl:text>
    <xsl:value-of select="substring-before(@Probenahme_Uhrzeit, ':')"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@Probengewinnung"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@Mess_und_Probenahmestelle"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@Name_der_Mess_und_Probenahmestelle"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@Name_der_Wassergewinnungsanlage"/>

    <!-- "(W)", not "W": libxml2 evaluates a bare path such as "W" as a stream over the
         children, which costs more than the plain child step at every sampling; the brackets
         give the same nodes in the same order through the plain step. -->
    <xsl:for-each select="(W)">
      <xsl:text>&#10;W&#9;</xsl:text>
      <xsl:value-of select="@Parameter"/>
      <xsl:text>&#9;</xsl:text>
      <xsl:value-of select="@Probenvorbehandlung"/>
      <xsl:if test="not(string(@Probenvorbehandlung))">X</xsl:if>
      <xsl:text>&#9;</xsl:text>
      <xsl:value-of select="@Sonderzeichen"/>
      <xsl:text>&#9;</xsl:text>
      <xsl:value-of select="@Messwert"/>
    </xsl:for-each>

    <xsl:text>&#10;B&#9;</xsl:text>
    <xsl:value-of select="@Bemerkung"/>
    <xsl:text>&#13;</xsl:text>
  </xsl:template>

</xsl:stylesheet>
